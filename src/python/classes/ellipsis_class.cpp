// Ellipsis_: the value of Python's `...`, the two bytes 47 2 held in the handle. Equal only to
// another Ellipsis_, never to Python's own Ellipsis.
#include "python/scalar_protocol.hpp"

namespace qel::python {

using layout_types::Any0_;
using layout_types::Any0Variant;
namespace sp = scalar_protocol;

namespace {

PyRef ellipsis_new(PyTypeObject* type, PyObject* args, PyObject* kwargs) {
    bind_arguments("Ellipsis_", {}, args, kwargs);
    Any0_ e{};
    e.variant_number = static_cast<std::uint8_t>(Any0Variant::Ellipsis);
    e.handle[0] = 47;
    e.handle[1] = 2;
    return sp::new_object(type, e);
}

PyRef ellipsis_repr(PyObject*) { return sp::str_object("..."); }

}  // namespace

QEL_PY_CLASS(Ellipsis_, kit) {
    sp::add_common_members<Any0Variant::Ellipsis>(kit, "Ellipsis_()\n--\n\n");
    kit.new_<&ellipsis_new>()
        .repr<&ellipsis_repr>()
        .richcompare<&sp::encoding_equality_slot<Any0Variant::Ellipsis>>();
}

}  // namespace qel::python
