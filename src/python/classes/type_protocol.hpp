#pragma once
// The protocol that every type class shares: size, bytes, hash, encoding equality, the text
// form and the complement. Each entry is a template over the class's layout variant, so one
// definition serves the layout type objects and the type-algebra classes alike.
#include <cstring>

#include "layout_types/hashing.hpp"
#include "python/arguments.hpp"
#include "python/class_kit.hpp"
#include "python/conversion.hpp"

namespace qel::python::type_protocol {

inline const layout_types::Any0_& value_of(PyObject* self) {
    return reinterpret_cast<ValueObject*>(self)->value;
}

inline PyRef new_object(PyTypeObject* type, const layout_types::Any0_& value) {
    return new_value_object(type, value);
}

inline PyRef text(const std::string& s) {
    return PyRef::checked(PyUnicode_FromStringAndSize(s.data(), static_cast<Py_ssize_t>(s.size())));
}

inline PyRef size(PyObject* self, PyObject*) {
    return PyRef::checked(PyLong_FromSize_t(value_of(self).to_bytes().size()));
}

inline PyRef to_bytes(PyObject* self, PyObject*) {
    auto b = value_of(self).to_bytes();
    return PyRef::checked(PyBytes_FromStringAndSize(reinterpret_cast<const char*>(b.data()),
                                                    static_cast<Py_ssize_t>(b.size())));
}

// The value hash; -1 is the interpreter's error marker, so it becomes -2.
inline Py_hash_t hash(PyObject* self) {
    auto h = static_cast<Py_hash_t>(layout_types::qel_hash(value_of(self)));
    return h == -1 ? -2 : h;
}

inline PyRef repr(PyObject* self) { return text(value_of(self).repr()); }

// == and != compare the encodings; anything else, or another class, is NotImplemented.
template <layout_types::Any0Variant V>
PyRef richcompare(PyObject* self, PyObject* other, int op) {
    if ((op != Py_EQ && op != Py_NE) || !PyObject_TypeCheck(other, value_class(V))) return not_implemented();
    auto a = value_of(self).to_bytes(), b = value_of(other).to_bytes();
    bool equal = a.size() == b.size() && (a.data() == b.data() || std::memcmp(a.data(), b.data(), a.size()) == 0);
    return PyRef::borrow(equal == (op == Py_EQ) ? Py_True : Py_False);
}

// ~T: the complement type of T, written on the calling thread's shelf.
PyRef invert(PyObject* self);

// A type from a Python argument named `argument`: the conversion's failure is a ValueError, a
// value that is no type the TypeError "argument '<argument>': Cannot convert <value> to Type_.
// Expected a Qel type value.". Every constructor and subscript that takes a type uses it.
layout_types::Type_ extract_type(PyObject* obj, const char* argument);

// The protocol's slots and methods on a type class of layout L except the complement; `FromBytes`
// is the class's static `from_bytes` (inline and stored-elsewhere layouts read their bytes
// differently).
template <class L, auto FromBytes>
void add_type_class_members(ClassKit& kit) {
    kit.basic_size(sizeof(ValueObject))
        .repr<&repr>()
        .hash<&hash>()
        .richcompare<&richcompare<L::kVariant>>();
    kit.method<&size>("size", "size($self)\n--\n\n")
        .method<&to_bytes>("to_bytes", "to_bytes($self)\n--\n\n")
        .static_method<FromBytes>("from_bytes", "from_bytes(x)\n--\n\n");
}

// The whole protocol: the members above and ~T.
template <class L, auto FromBytes>
void add_type_class_protocol(ClassKit& kit) {
    add_type_class_members<L, FromBytes>(kit);
    kit.slot(Py_nb_invert, entry_pointer<&invert>());
}

}  // namespace qel::python::type_protocol
