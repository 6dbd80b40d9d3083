#pragma once
// Python objects to dicts: a Python dict pair by pair in its iteration order, or any other
// iterable of (key, value) tuples or lists. Pairs are written in the order met; equal keys are
// all kept, and lookups find the first. The result is Dict1 under 256 payload bytes, else Dict2.
#include <Python.h>

#include <optional>
#include <string>

#include "layout_types/any0.hpp"
#include "various/memory/write.hpp"

namespace qel::python {

// Writes the dict made from `obj` at the cursor, each key and value written by
// `write_py_value`; the ValueError message when the object is no dict and no iterable of pairs,
// when an item is no pair or when a key or value cannot be converted.
std::optional<std::string> write_py_value_to_dict(various::memory::BufferControl& bc, PyObject* obj);

// The same as a new dict on the calling thread's shelf; its failures are raised as ValueError.
layout_types::Dict_ py_value_to_dict(PyObject* obj);

// The argument of a constructor that takes a dict: a Python dict (converted in its order) or a
// Dict1_ or Dict2_ object (its value as it stands); anything else, a Dict3_ included, raises
// ValueError "The input value is not a Dict.".
layout_types::Dict_ dict_from_py(PyObject* obj);

// Writes the value of a Python object at the cursor (the common kinds in place, anything else
// through `py_to_qel_enum`), or gives the conversion's failure text.
std::optional<std::string> write_py_value(various::memory::BufferControl& bc, PyObject* obj);

// `write_py_value` enters one nesting level of the interpreter's recursion limit per object. The
// members of one container may share one level instead, entered before the first and left after
// the last: each member meets the limit at the same point, without the two calls per member.
class MemberLevel {
public:
    MemberLevel();  // raises the interpreter's RecursionError (PythonErrorSet) at the limit
    ~MemberLevel();
    MemberLevel(const MemberLevel&) = delete;
    MemberLevel& operator=(const MemberLevel&) = delete;
};
// As `write_py_value`, for a member written while the caller holds a `MemberLevel`.
std::optional<std::string> write_py_member(various::memory::BufferControl& bc, PyObject* obj);

}  // namespace qel::python
