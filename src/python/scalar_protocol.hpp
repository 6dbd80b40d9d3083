#pragma once
// The members that the scalar value classes share: size, to_bytes, from_bytes, the hash,
// equality through semantic equality, and making an object of the class that was called.
//
//     QEL_PY_CLASS(StringShort_, kit) {
//         scalar_protocol::add_common<Any0Variant::StringShort>(kit, "StringShort_(x)\n--\n\n");
//         kit.new_<&string_new>().repr<&string_repr>() ...;
//     }
#include <Python.h>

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

// A copy on the calling thread's shelf of bytes that hold one complete value of a layout held
// elsewhere, with that layout's own header (and valid UTF-8 for the string layouts); bytes after
// the value are copied along and never read. The refusal is the error text.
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

// Adds the class signature (`class_doc`, such as "StringShort_(x)\n--\n\n"), size, to_bytes,
// the static from_bytes, the hash and the equality to a handle class of layout V.
template <layout_types::Any0Variant V, OnConversionFailure F>
void add_common(ClassKit& kit, const char* class_doc) {
    kit.doc(class_doc)
        .template hash<&hash>()
        .template richcompare<&semantic_equality_slot<F>>()
        .template method<&size>("size", "size($self)\n--\n\n")
        .template method<&to_bytes>("to_bytes", "to_bytes($self)\n--\n\n")
        .template static_method<&from_bytes<V>>("from_bytes", "from_bytes(x)\n--\n\n");
}

}  // namespace qel::python::scalar_protocol
