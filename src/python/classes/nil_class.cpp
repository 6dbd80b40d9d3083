// Nil_: the empty value, 07 00; false as a truth value, equal only to another nil's encoding.
#include "python/scalar_protocol.hpp"

namespace qel::python {

using layout_types::Any0_;
using layout_types::Any0Variant;
namespace sp = scalar_protocol;

namespace {

PyRef nil_new(PyTypeObject* type, PyObject* args, PyObject* kwargs) {
    bind_arguments("Nil_", {}, args, kwargs);
    Any0_ nil{};
    nil.variant_number = static_cast<std::uint8_t>(Any0Variant::Nil);
    nil.handle[0] = 7;
    return sp::new_object(type, nil);
}

PyRef nil_repr(PyObject*) { return sp::str_object("nil"); }

int nil_truth(PyObject*) { return 0; }

}  // namespace

QEL_PY_CLASS(Nil_, kit) {
    sp::add_common_members<Any0Variant::Nil>(kit, "Nil_()\n--\n\n");
    kit.new_<&nil_new>()
        .repr<&nil_repr>()
        .richcompare<&sp::encoding_equality_slot<Any0Variant::Nil>>()
        .slot(Py_nb_bool, entry_pointer<&nil_truth>());
}

}  // namespace qel::python
