#pragma once
// The members that the scalar value classes share: size, to_bytes, from_bytes, the hash,
// equality through semantic equality, and making an object of the class that was called.
//
//     QEL_PY_CLASS(StringShort_, kit) {
//         scalar_protocol::add_common<Any0Variant::StringShort>(kit, "StringShort_(x)\n--\n\n");
//         kit.new_<&string_new>().repr<&string_repr>() ...;
//     }
#include <Python.h>

#include <algorithm>
#include <expected>
#include <string>

#include "layout_types/any0.hpp"
#include "python/arguments.hpp"
#include "python/class_kit.hpp"
#include "python/conversion.hpp"

namespace qel::python::scalar_protocol {

// The value an object of a value class holds.
inline const layout_types::Any0_& value_of(PyObject* self) { return reinterpret_cast<ValueObject*>(self)->value; }

// A new object of `type` (the class that was called, a subclass included) holding the value.
PyRef new_object(PyTypeObject* type, const layout_types::Any0_& value);

// A Python str or bytes object from text or bytes.
PyRef str_object(std::string_view text);
PyRef bytes_object(layout_types::ValueBytes bytes);

// size(): the byte count of the encoding; to_bytes(): a copy of the encoding.
PyRef size(PyObject* self, PyObject*);
PyRef to_bytes(PyObject* self, PyObject*);

// The value of a layout from bytes that hold one complete value of it: the one check that every
// class's `from_bytes` goes through. The bytes begin with the layout's own header, every
// declared size fits, every nested value is checked the same way, and what readers trust beyond
// sizes holds (valid UTF-8 in strings, a Bool byte of 0 or 1, known header codes in layout type
// objects, types where a type is expected, a wrapper's content being exactly one value). An
// inline layout takes its first N bytes into the handle; a layout held elsewhere is copied whole
// onto the calling thread's shelf (bytes after the value are copied along and never read). The
// refusal is the error text.
std::expected<layout_types::Any0_, std::string> checked_copy_of(layout_types::Any0Variant layout,
                                                                layout_types::ValueBytes bytes);

// from_bytes(x): x must be a bytes object; a new object of the class of layout V.
template <layout_types::Any0Variant V>
PyRef from_bytes(PyObject*, PyObject* args, PyObject* kwargs) {
    static constexpr const char* kParams[] = {"x"};
    CallArguments a = bind_arguments("from_bytes", kParams, args, kwargs);
    std::string_view x = a.bytes(0);
    auto copy = checked_copy_of(V, {reinterpret_cast<const std::uint8_t*>(x.data()), x.size()});
    if (!copy) raise_value_error(copy.error());
    return into_py(*copy);
}

// SipHash-1-3 under zero keys over the encoding's size (u64 little-endian) and the encoding;
// -1 becomes -2.
Py_hash_t hash(PyObject* self);

// What a comparison does with an operand that has no value form.
enum class OnConversionFailure { Panic, ValueError };

// == and != by semantic equality with the other operand converted into a value; the order
// comparisons answer NotImplemented without converting anything.
PyRef semantic_equality(PyObject* self, PyObject* other, int op, OnConversionFailure on_failure);

template <OnConversionFailure F>
PyRef semantic_equality_slot(PyObject* self, PyObject* other, int op) {
    return semantic_equality(self, other, op, F);
}

// Whether `obj` is an object of the value class of layout V (a subclass included).
bool is_instance_of(PyObject* obj, layout_types::Any0Variant v);

// The comparison of classes that compare only with their own kind: == and != by the encodings,
// byte for byte; another operand, or an order comparison, gives NotImplemented.
template <layout_types::Any0Variant V>
PyRef encoding_equality_slot(PyObject* self, PyObject* other, int op) {
    if (!is_instance_of(other, V) || (op != Py_EQ && op != Py_NE)) return not_implemented();
    const auto a = value_of(self).to_bytes(), b = value_of(other).to_bytes();
    const bool equal = std::equal(a.begin(), a.end(), b.begin(), b.end());
    return PyRef::borrow(equal == (op == Py_EQ) ? Py_True : Py_False);
}

// The ordering operations (less_than, less_than_or_equal, greater_than, greater_than_or_equal,
// chosen by `op`) over two values; each returns a Bool value.
layout_types::Bool_ ordering_operation(int op, const layout_types::Any0_& left, const layout_types::Any0_& right);

// == and != as `semantic_equality`; the order comparisons convert the other operand the same way
// (a failure panics with the conversion's text) and ask the ordering operation, whose Bool is
// read through `to_native`.
PyRef ordered_semantic_comparison_slot(PyObject* self, PyObject* other, int op);

// Adds the class signature (`class_doc`, such as "UInt8_(x)\n--\n\n"), size, to_bytes, the
// static from_bytes and the hash to the class of layout V; the comparison is the class's own.
template <layout_types::Any0Variant V>
void add_common_members(ClassKit& kit, const char* class_doc) {
    kit.doc(class_doc)
        .template hash<&hash>()
        .template method<&size>("size", "size($self)\n--\n\n")
        .template method<&to_bytes>("to_bytes", "to_bytes($self)\n--\n\n")
        .template static_method<&from_bytes<V>>("from_bytes", "from_bytes(x)\n--\n\n");
}

// `add_common_members` with the equality of `semantic_equality`.
template <layout_types::Any0Variant V, OnConversionFailure F>
void add_common(ClassKit& kit, const char* class_doc) {
    add_common_members<V>(kit, class_doc);
    kit.template richcompare<&semantic_equality_slot<F>>();
}

}  // namespace qel::python::scalar_protocol
