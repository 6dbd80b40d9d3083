// Float64_ and Float32_: floats held inline, every bit pattern kept. Float64_ compares by
// meaning (numbers across kinds) and its operators are the arithmetic operations; Float32_
// compares only with its own kind, byte for byte, and has no operators.
#include <cstring>

#include "python/arithmetic_slots.hpp"
#include "python/classes/scalar_constructors.hpp"
#include "python/scalar_protocol.hpp"

namespace qel::python {

using layout_types::Any0Variant;
namespace sp = scalar_protocol;

namespace {

template <Any0Variant V>
PyRef float_new(PyTypeObject* type, PyObject* args, PyObject* kwargs) {
    static constexpr const char* kParams[] = {"x"};
    const char* name = V == Any0Variant::Float64 ? "Float64_" : "Float32_";
    CallArguments a = bind_arguments(name, kParams, args, kwargs);
    return sp::new_object(type, *scalar_new_py(V, a[0]));
}

PyRef float_repr(PyObject* self) { return sp::str_object(sp::value_of(self).repr()); }

template <class F>
PyRef float_float(PyObject* self) {
    F x;
    std::memcpy(&x, sp::value_of(self).handle.data() + 1, sizeof x);
    return PyRef::checked(PyFloat_FromDouble(static_cast<double>(x)));
}

}  // namespace

QEL_PY_CLASS(Float64_, kit) {
    sp::add_common_members<Any0Variant::Float64>(kit, "Float64_(x)\n--\n\n");
    kit.richcompare<&arithmetic_slots::numeric_comparison_slot>();
    arithmetic_slots::add_number_slots<Any0Variant::Float64>(kit);
    kit.new_<&float_new<Any0Variant::Float64>>()
        .repr<&float_repr>()
        .slot(Py_nb_float, entry_pointer<&float_float<double>>());
}

QEL_PY_CLASS(Float32_, kit) {
    sp::add_common_members<Any0Variant::Float32>(kit, "Float32_(x)\n--\n\n");
    kit.new_<&float_new<Any0Variant::Float32>>()
        .repr<&float_repr>()
        .richcompare<&sp::encoding_equality_slot<Any0Variant::Float32>>()
        .slot(Py_nb_float, entry_pointer<&float_float<float>>());
}

}  // namespace qel::python
