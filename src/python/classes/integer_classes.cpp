// The integer classes: Int8_, Int32_, Int64_, Int128_, UInt64_ and the unsigned UInt8_, UInt32_.
// Each holds its encoding inline and converts back to a Python float (nearest, ties to even)
// and int (exact).
#include "python/arithmetic_slots.hpp"
#include "python/classes/scalar_constructors.hpp"
#include "python/scalar_protocol.hpp"
#include "union_types/type_int.hpp"

namespace qel::python {

using layout_types::Any0Variant;
using layout_types::Int_;
namespace sp = scalar_protocol;

namespace {

Int_ int_of(PyObject* self) { return *sp::value_of(self).narrow<Int_>(); }

template <Any0Variant V>
PyRef integer_new(PyTypeObject* type, PyObject* args, PyObject* kwargs) {
    static constexpr const char* kParams[] = {"x"};
    const auto& info = layout_types::kLayouts[static_cast<std::size_t>(V)];
    const std::string class_name = std::string(info.name) + "_";
    CallArguments a = bind_arguments(class_name.c_str(), kParams, args, kwargs);
    return sp::new_object(type, *scalar_new_py(V, a[0]));
}

PyRef integer_repr(PyObject* self) { return sp::str_object(int_of(self).repr()); }

PyRef integer_float(PyObject* self) {
    return PyRef::checked(PyFloat_FromDouble(static_cast<double>(int_of(self).to_i128())));
}

PyRef integer_index(PyObject* self) { return py_int_from_i128(int_of(self).to_i128()); }

// Every integer class's operators are the arithmetic operations and its orderings the ordering
// operations. UInt8_ and UInt32_ panic on a compared operand without a value form; the other
// classes raise ValueError there, as their operators do.
template <Any0Variant V, bool PanicOnForeignOperand>
void define_integer_class(ClassKit& kit, const char* class_doc) {
    sp::add_common_members<V>(kit, class_doc);
    if constexpr (PanicOnForeignOperand) kit.richcompare<&sp::ordered_semantic_comparison_slot>();
    else kit.richcompare<&arithmetic_slots::numeric_comparison_slot>();
    arithmetic_slots::add_number_slots<V>(kit);
    kit.new_<&integer_new<V>>()
        .template repr<&integer_repr>()
        .slot(Py_nb_float, entry_pointer<&integer_float>())
        .slot(Py_nb_index, entry_pointer<&integer_index>());
}

}  // namespace

QEL_PY_CLASS(Int8_, kit) { define_integer_class<Any0Variant::Int8, false>(kit, "Int8_(x)\n--\n\n"); }
QEL_PY_CLASS(Int32_, kit) { define_integer_class<Any0Variant::Int32, false>(kit, "Int32_(x)\n--\n\n"); }
QEL_PY_CLASS(Int64_, kit) { define_integer_class<Any0Variant::Int64, false>(kit, "Int64_(x)\n--\n\n"); }
QEL_PY_CLASS(Int128_, kit) { define_integer_class<Any0Variant::Int128, false>(kit, "Int128_(x)\n--\n\n"); }
QEL_PY_CLASS(UInt64_, kit) { define_integer_class<Any0Variant::UInt64, false>(kit, "UInt64_(x)\n--\n\n"); }
QEL_PY_CLASS(UInt8_, kit) { define_integer_class<Any0Variant::UInt8, true>(kit, "UInt8_(x)\n--\n\n"); }
QEL_PY_CLASS(UInt32_, kit) { define_integer_class<Any0Variant::UInt32, true>(kit, "UInt32_(x)\n--\n\n"); }

}  // namespace qel::python
