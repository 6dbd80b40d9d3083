#pragma once
// The conversion of one Python object into a value of a scalar layout, as the scalar classes'
// constructors do it (and calling a layout type object does with its argument):
//
//     Any0_ v = *scalar_new_py(Any0Variant::UInt8, x);   // UInt8_(x) without the object
//
// Bool, UInt8, UInt32, Float32, CivilTime, Int8, Int32, Int64, Int128, UInt64, Float64, Decimal
// and Time are served; none for the other layouts. A refusal raises what the constructor raises
// (ValueError, or the TypeError of a CivilTime, Decimal or Time argument that is no str) by
// throwing `PythonErrorSet`; Bool's unconvertible argument panics.
#include <Python.h>

#include <cstdint>
#include <optional>

#include "layout_types/any0.hpp"
#include "python/binding.hpp"

namespace qel::python {

std::optional<layout_types::Any0_> scalar_new_py(layout_types::Any0Variant layout, PyObject* x);

// A Python int of any 128-bit value.
PyRef py_int_from_i128(__int128 v);

}  // namespace qel::python
