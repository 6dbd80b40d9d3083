#pragma once
// Field slices: the 'name': Type items of the subscripts that build field-typed types
// (Dict['name': T, ...], ET.Foo[...], Error.Foo[...], FX.Foo[...]). One rule for all of them.
#include <Python.h>

#include <optional>
#include <string>
#include <utility>

#include "layout_types/any0.hpp"

namespace qel::python {

// Whether a Python slice is a name-to-type pair: a slice whose `indices` call succeeds is one when
// its normalised step is 1 (so 'a':T:1 and 1:2 count); any other slice when its step is None.
// Throws `PythonErrorSet` for an error of the slice's own attributes.
bool is_pair_slice_dict(PyObject* slice);

// The pair of a field slice: its start, which must be a str (the interpreter's TypeError
// otherwise), and its stop converted to a value (ValueError with the conversion's text).
std::pair<std::string, layout_types::Any0_> slice_to_pair_dict(PyObject* slice);

// The leading element of such a subscript when it converts to a type (a UID requirement);
// none for a slice, `...` or anything else.
std::optional<layout_types::Type_> subscript_type(PyObject* element);

}  // namespace qel::python
