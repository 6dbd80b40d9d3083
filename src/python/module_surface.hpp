#pragma once
// Registration of module attributes with upkeep of `__all__`.
#include <Python.h>

namespace qel::python {

// Binds `value` (borrowed) as `module.name` and appends `name` to `module.__all__`, which is
// created empty on the first registration. Throws `PythonErrorSet` on failure.
void add_to_module(PyObject* module, const char* name, PyObject* value);

}  // namespace qel::python
