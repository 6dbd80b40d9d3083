#pragma once
// The number slots of the classes whose operators mean the value model's arithmetic: both
// operands, turned into values, go to the operation in their written order, whichever side
// holds the class.
#include <cstring>

#include "python/class_kit.hpp"
#include "python/conversion.hpp"
#include "python/scalar_protocol.hpp"
#include "qel_functions/numbers/arithmetic.hpp"

namespace qel::python::arithmetic_slots {

using qel_functions::numbers::Arithmetic;

// A Bool_ operand enters as the 32-bit integer 0 or 1; every other class as its value.
inline layout_types::Any0_ own_value(PyObject* obj, layout_types::Any0Variant v) {
    const layout_types::Any0_& value = scalar_protocol::value_of(obj);
    if (v != layout_types::Any0Variant::Bool) return value;
    const std::int32_t n = value.as<layout_types::Bool_>()->to_native() ? 1 : 0;
    layout_types::Any0_ a{};
    a.variant_number = static_cast<std::uint8_t>(layout_types::Any0Variant::Int32);
    a.handle[0] = 10;
    std::memcpy(a.handle.data() + 1, &n, sizeof n);
    return a;
}

// The other operand; a failed conversion is a ValueError with the conversion's text.
inline layout_types::Any0_ other_value(PyObject* obj) {
    auto value = py_to_qel_enum(obj);
    if (!value) raise_value_error(value.error());
    return *value;
}

template <layout_types::Any0Variant V, Arithmetic Op>
PyRef slot(PyObject* left, PyObject* right) {
    if (scalar_protocol::is_instance_of(left, V)) {
        const layout_types::Any0_ r = other_value(right);
        return into_py(qel_functions::numbers::arithmetic(Op, own_value(left, V), r));
    }
    if (scalar_protocol::is_instance_of(right, V)) {
        const layout_types::Any0_ l = other_value(left);
        return into_py(qel_functions::numbers::arithmetic(Op, l, own_value(right, V)));
    }
    return not_implemented();
}

// The modulus of three-argument pow() is refused rather than dropped: no operation takes one,
// and answering a ** b for pow(a, b, m) would be a wrong result given without a word.
inline void refuse_modulus(PyObject* modulus) {
    if (modulus != Py_None) raise(PyExc_TypeError, "pow() with a modulus is not supported for qel values");
}

template <layout_types::Any0Variant V>
PyRef power_slot(PyObject* base, PyObject* exponent, PyObject* modulus) {
    if (!scalar_protocol::is_instance_of(base, V) && !scalar_protocol::is_instance_of(exponent, V))
        return not_implemented();
    refuse_modulus(modulus);
    return slot<V, Arithmetic::Power>(base, exponent);
}

// The seven operators of the numeric classes.
template <layout_types::Any0Variant V>
void add_number_slots(ClassKit& kit) {
    kit.slot(Py_nb_add, entry_pointer<&slot<V, Arithmetic::Add>>())
        .slot(Py_nb_subtract, entry_pointer<&slot<V, Arithmetic::Subtract>>())
        .slot(Py_nb_multiply, entry_pointer<&slot<V, Arithmetic::Multiply>>())
        .slot(Py_nb_remainder, entry_pointer<&slot<V, Arithmetic::Modulo>>())
        .slot(Py_nb_true_divide, entry_pointer<&slot<V, Arithmetic::DivideBy>>())
        .slot(Py_nb_floor_divide, entry_pointer<&slot<V, Arithmetic::FloorDiv>>())
        .slot(Py_nb_power, entry_pointer<&power_slot<V>>());
}

// The comparisons of the numeric classes: == and != by semantic equality, the four orderings
// through the ordering operations (receiver first; the interpreter swaps a reflected comparison
// itself). An operand without a value form is a ValueError, for orderings as for equality.
inline PyRef numeric_comparison_slot(PyObject* self, PyObject* other, int op) {
    using scalar_protocol::OnConversionFailure;
    if (op == Py_EQ || op == Py_NE) return scalar_protocol::semantic_equality(self, other, op, OnConversionFailure::ValueError);
    const layout_types::Any0_ theirs = other_value(other);
    const bool result = scalar_protocol::ordering_operation(op, scalar_protocol::value_of(self), theirs).to_native();
    return PyRef::borrow(result ? Py_True : Py_False);
}

// + and * of the text, byte-string and array classes: concatenation and repetition.
template <layout_types::Any0Variant V>
void add_sequence_slots(ClassKit& kit) {
    kit.slot(Py_nb_add, entry_pointer<&slot<V, Arithmetic::Add>>())
        .slot(Py_nb_multiply, entry_pointer<&slot<V, Arithmetic::Multiply>>());
}

}  // namespace qel::python::arithmetic_slots
