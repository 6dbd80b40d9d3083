#pragma once
// Constructors that the layout type objects' call shares with the classes themselves.
#include <Python.h>

#include <string_view>

#include "python/binding.hpp"

namespace qel::python {

// A reified signal from a UID text (an optional "🍃-" and 20 hex digits); ValueError
// "InvalidUID: " and the text otherwise.
PyRef signal_reified_new_py(std::string_view text);

// The call of the Query layout type object: a query value and an optional type information,
// by position or as the keyword `type_info`.
PyRef query_layout_call(PyObject* args, PyObject* kwargs);

}  // namespace qel::python
