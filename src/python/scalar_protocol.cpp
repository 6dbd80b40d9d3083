#include "python/scalar_protocol.hpp"

#include <fmt/format.h>

#include <cstring>

#include "kit/debug_text.hpp"
#include "kit/panic.hpp"
#include "layout_types/hashing.hpp"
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

namespace {

bool is_array_layout(Any0Variant v) {
    return v == Any0Variant::Array1 || v == Any0Variant::Array2 || v == Any0Variant::Array3 ||
           v == Any0Variant::Array4 || v == Any0Variant::Array5;
}

}  // namespace

std::expected<Any0_, std::string> checked_copy_of(Any0Variant layout, layout_types::ValueBytes bytes) {
    const auto& info = layout_types::kLayouts[static_cast<std::size_t>(layout)];
    const std::string name(info.name);
    // The arrays are exactly one value of their form, every element and slot inside it.
    if (is_array_layout(layout)) {
        auto copy = layout_types::checked_copy_for_layout(layout, bytes);
        if (!copy) return std::unexpected(std::move(copy.error()));
        return layout_types::qel_value_from_pointer_no_copy(*copy);
    }
    const bool header_matches = bytes.size() >= (info.two_byte ? 2u : 1u) && bytes[0] == info.header0 &&
                                (!info.two_byte || bytes[1] == info.header1);
    if (!header_matches) return std::unexpected("the bytes do not begin with the header of " + name);
    // Sizes, nested values and what each reader trusts beyond sizes are checked in one walk.
    auto size = layout_types::checked_nested_sizes(bytes);
    if (!size) return std::unexpected(std::move(size.error()));
    if (info.inline_size) {
        Any0_ value{};
        value.variant_number = static_cast<std::uint8_t>(layout);
        std::memcpy(value.handle.data(), bytes.data(), info.inline_size);
        return value;
    }
    // The dict and set readers walk their whole payload: the bytes must be exactly one value.
    if ((layout == Any0Variant::Dict1 || layout == Any0Variant::Dict2 || layout == Any0Variant::Set1 ||
         layout == Any0Variant::Set2) && *size != bytes.size())
        return std::unexpected(fmt::format("{} claims {} bytes, received {}", name, *size, bytes.size()));
    return layout_types::qel_value_from_pointer_no_copy(layout_types::copy_to_shelf(bytes));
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

// The ordering operations belong to the scalar operations, which are not built yet.
layout_types::Bool_ ordering_operation(int, const Any0_&, const Any0_&) { qel::panic("not yet implemented"); }

PyRef ordered_semantic_comparison_slot(PyObject* self, PyObject* other, int op) {
    if (op == Py_EQ || op == Py_NE) return semantic_equality(self, other, op, OnConversionFailure::Panic);
    auto theirs = py_to_qel_enum(other);
    if (!theirs) qel::panic(theirs.error());
    const bool result = ordering_operation(op, value_of(self), *theirs).to_native();
    return PyRef::borrow(result ? Py_True : Py_False);
}

}  // namespace qel::python::scalar_protocol
