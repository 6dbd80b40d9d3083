// Bool_: true and false, held inline; the truth value is read through `Bool_::to_native`.
#include "python/arithmetic_slots.hpp"
#include "python/classes/scalar_constructors.hpp"
#include "python/scalar_protocol.hpp"

namespace qel::python {

using layout_types::Any0Variant;
using layout_types::Bool_;
namespace sp = scalar_protocol;

namespace {

Bool_ bool_of(PyObject* self) { return *sp::value_of(self).as<Bool_>(); }

PyRef bool_new(PyTypeObject* type, PyObject* args, PyObject* kwargs) {
    static constexpr const char* kParams[] = {"x"};
    CallArguments a = bind_arguments("Bool_", kParams, args, kwargs);
    return sp::new_object(type, *scalar_new_py(Any0Variant::Bool, a[0]));
}

PyRef bool_repr(PyObject* self) { return sp::str_object(bool_of(self).pretty_print().first); }

int bool_truth(PyObject* self) { return bool_of(self).to_native() ? 1 : 0; }

PyRef bool_to_native(PyObject* self, PyObject*) {
    return PyRef::borrow(bool_of(self).to_native() ? Py_True : Py_False);
}

}  // namespace

QEL_PY_CLASS(Bool_, kit) {
    sp::add_common_members<Any0Variant::Bool>(kit, "Bool_(x)\n--\n\n");
    kit.new_<&bool_new>()
        .repr<&bool_repr>()
        .richcompare<&sp::ordered_semantic_comparison_slot>()
        .slot(Py_nb_bool, entry_pointer<&bool_truth>())
        .method<&bool_to_native>("to_native", "to_native($self)\n--\n\n");
    arithmetic_slots::add_number_slots<Any0Variant::Bool>(kit);
}

}  // namespace qel::python
