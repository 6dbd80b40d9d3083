#pragma once
// The boundary every user touches: Python objects to values (`py_to_qel_enum`, in its fixed
// order of tests) and values back to objects of their value classes (`into_py`).
//
// Every value class instance is a `ValueObject`: the Python header, the value's handle and the
// block its bytes live in (`own_value`: a copy off the shelf, or a share of the block of the
// value it was read out of). An object of a value class converts to the very handle it holds;
// everything else is built anew on the calling thread's shelf, which is scratch for one call.
#include <Python.h>

#include <cstdint>
#include <expected>
#include <string>
#include <vector>

#include "layout_types/any0.hpp"
#include "python/binding.hpp"
#include "various/memory/owned_bytes.hpp"

namespace qel::python {

struct ValueObject {
    PyObject_HEAD
    layout_types::Any0_ value;
    various::memory::OwnedBytes* owner;  // one reference; null for a value held inline
};

// The dealloc of every value class: gives the block back. A class's own dealloc must do the same.
void value_object_dealloc(PyObject* self);

// The handle held by an object of one of the value classes (or of a subclass), else none.
std::optional<layout_types::Any0_> held_value(PyObject* obj);

// A Python object to a value, or the failure text. The interpreter lock is held.
std::expected<layout_types::Any0_, std::string> py_to_qel_enum(PyObject* obj);
// As `py_to_qel_enum`, for a value that must outlive `obj`: a value object's handle reads the
// object's own block, which goes with the object, so its bytes are copied onto the shelf.
std::expected<layout_types::Any0_, std::string> py_to_qel_enum_detached(PyObject* obj);
// The items of an iterable, converted in iteration order, or the first failure text.
std::expected<std::vector<layout_types::Any0_>, std::string> py_iterable_to_vec_of_enum(PyObject* obj);
// A sequence to an array value; its failures are raised as ValueError.
layout_types::Array_ py_iterable_to_array(PyObject* obj);

// As `py_to_qel_enum`, raising ValueError with the failure text: what functions and methods use
// for every parameter declared as a value.
layout_types::Any0_ extract_value(PyObject* obj);

// `to_qel_value`: a new object of the value class of `obj`'s value, as `into_py(extract_value(obj))`.
// An exact str or bytes is written straight into the object's own block, not through the shelf.
PyRef to_value_object(PyObject* obj);

// A new object of `type` (a value class or a subclass of one) holding the value; its bytes are
// copied off the shelf unless they already live in a block that the object can share.
PyRef new_value_object(PyTypeObject* type, const layout_types::Any0_& value);
// How many value objects this thread has made so far: a call that moves its result down over
// its temporaries does so only when Python code run meanwhile made none.
std::uint64_t value_objects_made_this_thread() noexcept;
// A new object of the value class of the handle's layout.
PyRef into_py(const layout_types::Any0_& value);
// An entity as an object of its held form's own class (Python never sees the union).
inline PyRef into_py(const layout_types::Entity_& entity) { return into_py(layout_types::to_any0(entity)); }
// The same from a thread that may not hold the interpreter lock; never fails.
PyObject* qel_value_to_py_object(const layout_types::Any0_& value);

// "<qualified type name>: <message>" of the Python error that is set, which is cleared.
std::string take_python_error_text();

[[noreturn]] void raise_value_error(const std::string& text);

}  // namespace qel::python
