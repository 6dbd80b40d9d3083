#pragma once
// The exception of a name that is neither an attribute nor a key of a value object. It derives
// from both KeyError and AttributeError: `except KeyError` handlers still catch it, and the
// interpreter's attribute protocol (`hasattr`, `getattr` with a default) answers instead of
// failing.
#include <Python.h>

#include <optional>
#include <string_view>

#include "python/binding.hpp"

namespace qel::python {

// The exception class "qel.KeyAttributeError", made on first use under the interpreter lock and
// kept for the process. Throws `PythonErrorSet` when it cannot be made.
PyObject* key_attribute_error_type();

// Raises it with the one argument `name` (the missing name) and throws `PythonErrorSet`.
[[noreturn]] void raise_key_attribute_error(PyObject* name);

// The first step of the value classes' attribute hooks: `name` as the object's own attribute
// (methods, whatever a subclass adds). Nothing when there is none, with the interpreter's
// AttributeError still set for the hook to keep or clear; any other failure throws.
std::optional<PyRef> own_attribute(PyObject* self, PyObject* name);

// The text of an attribute name, valid while `name` lives; throws when it has none.
std::string_view attribute_name_text(PyObject* name);

}  // namespace qel::python
