// Decimal_: an exact decimal held by handle on the shelf. Equal only to a decimal with the same
// encoding (1.5 and 1.50 differ), unordered, and combined with integers only: each operator maps
// onto the decimal's own exact arithmetic, with the integer on either side.
#include "layout_types/decimal.hpp"

#include "python/arithmetic_slots.hpp"
#include "python/classes/scalar_constructors.hpp"
#include "python/scalar_protocol.hpp"
#include "union_types/type_int.hpp"

namespace qel::python {

using layout_types::Any0_;
using layout_types::Any0Variant;
using layout_types::Decimal_;
using layout_types::DecimalParts;
namespace dec = layout_types::decimal;
namespace sp = scalar_protocol;

namespace {

Decimal_ decimal_of(PyObject* self) { return *sp::value_of(self).as<Decimal_>(); }

PyRef decimal_new(PyTypeObject* type, PyObject* args, PyObject* kwargs) {
    static constexpr const char* kParams[] = {"decimal_str"};
    CallArguments a = bind_arguments("Decimal_", kParams, args, kwargs);
    return sp::new_object(type, *scalar_new_py(Any0Variant::Decimal, a[0]));
}

PyRef decimal_repr(PyObject* self) { return sp::str_object(decimal_of(self).pretty_print()); }

// Byte equality with another decimal; the same address is equal without reading.
PyRef decimal_compare(PyObject* self, PyObject* other, int op) {
    if (!sp::is_instance_of(other, Any0Variant::Decimal) || (op != Py_EQ && op != Py_NE)) return not_implemented();
    const Decimal_ a = decimal_of(self), b = decimal_of(other);
    const bool equal = a.ptr() == b.ptr() || dec::encodings_equal(a.to_bytes(), b.to_bytes());
    return PyRef::borrow(equal == (op == Py_EQ) ? Py_True : Py_False);
}

PyRef decimal_object(const dec::Result& r) {
    if (!r) raise_value_error(r.error());
    return into_py(Any0_::from(Decimal_::from_parts(r->coefficient, r->scale)));
}

// The other operand widened to 128 bits when it is an integer of any width; none for every other
// value (floats, booleans, decimals, texts). No value form at all is a ValueError.
std::optional<__int128> integer_operand(PyObject* other) {
    auto value = py_to_qel_enum(other);
    if (!value) raise_value_error(value.error());
    if (auto i = value->narrow<layout_types::Int_>()) return i->to_i128();
    return std::nullopt;
}

// One operator: its text for a non-integer operand and the operation for each side.
struct DecimalOperator {
    const char* refusal;
    dec::Result (*decimal_left)(const DecimalParts&, __int128);
    dec::Result (*integer_left)(__int128, const DecimalParts&);
};

dec::Result add_commuted(__int128 n, const DecimalParts& d) { return dec::add_int(d, n); }
dec::Result multiply_commuted(__int128 n, const DecimalParts& d) { return dec::multiply_int(d, n); }

constexpr DecimalOperator kAdd{"Decimal addition currently only supports integers", &dec::add_int, &add_commuted};
constexpr DecimalOperator kMultiply{"Decimal multiplication currently only supports integers", &dec::multiply_int,
                                    &multiply_commuted};
constexpr DecimalOperator kSubtract{"Decimal subtraction currently only supports integers", &dec::subtract_int,
                                    &dec::int_subtract};
constexpr DecimalOperator kModulo{"Decimal modulo currently only supports integers", &dec::modulo_int,
                                  &dec::int_modulo_by};
constexpr DecimalOperator kDivide{"Decimal division currently only supports integers", &dec::divide_by_int,
                                  &dec::int_divide_by};
constexpr DecimalOperator kFloorDivide{"Decimal floor division currently only supports integers",
                                       &dec::floor_divide_by_int, &dec::int_floor_divide_by};
constexpr DecimalOperator kPower{"Decimal power currently only supports integer exponents", &dec::pow_int,
                                 &dec::int_pow};

// The decimal `self` with `other` on the side `decimal_left` says.
PyRef apply(const DecimalOperator& op, PyObject* self, PyObject* other, bool decimal_left) {
    auto n = integer_operand(other);
    if (!n) raise_value_error(op.refusal);
    const DecimalParts d = decimal_of(self).parts();
    return decimal_object(decimal_left ? op.decimal_left(d, *n) : op.integer_left(*n, d));
}

// + and * commute, so `__add__` and `__mul__` (the slots' methods) put the decimal first
// whichever side it stood on; the other operators keep the written order.
template <const DecimalOperator& Op>
PyRef decimal_slot(PyObject* left, PyObject* right) {
    if (sp::is_instance_of(left, Any0Variant::Decimal)) return apply(Op, left, right, true);
    if (sp::is_instance_of(right, Any0Variant::Decimal)) return apply(Op, right, left, false);
    return not_implemented();
}

// pow(a, b, m) is refused like the other classes' power slots: the modulus would be dropped.
PyRef decimal_power(PyObject* base, PyObject* exponent, PyObject* modulus) {
    if (!sp::is_instance_of(base, Any0Variant::Decimal) && !sp::is_instance_of(exponent, Any0Variant::Decimal))
        return not_implemented();
    arithmetic_slots::refuse_modulus(modulus);
    return decimal_slot<kPower>(base, exponent);
}

}  // namespace

QEL_PY_CLASS(Decimal_, kit) {
    sp::add_common_members<Any0Variant::Decimal>(kit, "Decimal_(decimal_str)\n--\n\n");
    kit.new_<&decimal_new>()
        .repr<&decimal_repr>()
        .richcompare<&decimal_compare>()
        .slot(Py_nb_add, entry_pointer<&decimal_slot<kAdd>>())
        .slot(Py_nb_multiply, entry_pointer<&decimal_slot<kMultiply>>())
        .slot(Py_nb_subtract, entry_pointer<&decimal_slot<kSubtract>>())
        .slot(Py_nb_remainder, entry_pointer<&decimal_slot<kModulo>>())
        .slot(Py_nb_true_divide, entry_pointer<&decimal_slot<kDivide>>())
        .slot(Py_nb_floor_divide, entry_pointer<&decimal_slot<kFloorDivide>>())
        .slot(Py_nb_power, entry_pointer<&decimal_power>());
}

}  // namespace qel::python
