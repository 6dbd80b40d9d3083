#pragma once
// The exception of a name that is neither an attribute nor a key of a value object. It derives
// from both KeyError and AttributeError: `except KeyError` handlers still catch it, and the
// interpreter's attribute protocol (`hasattr`, `getattr` with a default) answers instead of
// failing.
#include <Python.h>

namespace qel::python {

// The exception class "qel.KeyAttributeError", made on first use under the interpreter lock and
// kept for the process. Throws `PythonErrorSet` when it cannot be made.
PyObject* key_attribute_error_type();

// Raises it with the one argument `name` (the missing name) and throws `PythonErrorSet`.
[[noreturn]] void raise_key_attribute_error(PyObject* name);

}  // namespace qel::python
