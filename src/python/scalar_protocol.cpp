#include "python/scalar_protocol.hpp"

#include <fmt/format.h>

#include <cstring>

#include "kit/debug_text.hpp"
#include "kit/panic.hpp"
#include "layout_types/checked_value.hpp"
#include "layout_types/hashing.hpp"
#include "qel_functions/numbers/ordering.hpp"
#include "various/equality.hpp"

namespace qel::python::scalar_protocol {

using layout_types::Any0_;
using layout_types::Any0Variant;

PyRef new_object(PyTypeObject* type, const Any0_& value) { return new_value_object(type, value); }

PyRef str_object(std::string_view text) {
    return PyRef::checked(PyUnicode_DecodeUTF8(text.data(), static_cast<Py_ssize_t>(text.size()), "replace"));
}

PyRef bytes_object(layout_types::ValueBytes b) {
    return PyRef::checked(
        PyBytes_FromStringAndSize(reinterpret_cast<const char*>(b.data()), static_cast<Py_ssize_t>(b.size())));
}

PyRef size(PyObject* self, PyObject*) {
    return PyRef::checked(PyLong_FromUnsignedLongLong(value_of(self).to_bytes().size()));
}

PyRef to_bytes(PyObject* self, PyObject*) { return bytes_object(value_of(self).to_bytes()); }

std::expected<Any0_, std::string> checked_copy_of(Any0Variant layout, layout_types::ValueBytes bytes) {
    return layout_types::checked_value_of_layout(layout, bytes);
}

Py_hash_t hash(PyObject* self) {
    auto h = static_cast<Py_hash_t>(layout_types::qel_hash(value_of(self)));
    return h == -1 ? -2 : h;
}

PyRef semantic_equality(PyObject* self, PyObject* other, int op, OnConversionFailure on_failure) {
    if (op != Py_EQ && op != Py_NE) return not_implemented();
    auto theirs = py_to_qel_enum(other);
    if (!theirs) {
        if (on_failure == OnConversionFailure::Panic) qel::panic(theirs.error());
        raise_value_error(theirs.error());
    }
    const bool equal = various::semantic_equal(value_of(self), *theirs);
    return PyRef::borrow(equal == (op == Py_EQ) ? Py_True : Py_False);
}

bool is_instance_of(PyObject* obj, Any0Variant v) {
    return PyObject_TypeCheck(obj, value_class(v)) != 0;
}

layout_types::Bool_ ordering_operation(int op, const Any0_& left, const Any0_& right) {
    using qel_functions::numbers::Ordering;
    const Ordering o = op == Py_LT ? Ordering::LessThan
                       : op == Py_GT ? Ordering::GreaterThan
                       : op == Py_LE ? Ordering::LessThanOrEqual
                                     : Ordering::GreaterThanOrEqual;
    return layout_types::Bool_::from_native(qel_functions::numbers::ordering(o, left, right));
}

PyRef ordered_semantic_comparison_slot(PyObject* self, PyObject* other, int op) {
    if (op == Py_EQ || op == Py_NE) return semantic_equality(self, other, op, OnConversionFailure::Panic);
    auto theirs = py_to_qel_enum(other);
    if (!theirs) qel::panic(theirs.error());
    const bool result = ordering_operation(op, value_of(self), *theirs).to_native();
    return PyRef::borrow(result ? Py_True : Py_False);
}

}  // namespace qel::python::scalar_protocol
