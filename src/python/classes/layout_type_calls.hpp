#pragma once
// Calling a layout type object (`qel.Int64(5)`, `qel.Array2([...])`) and subscripting a two-byte
// one (`qel.Sequence['hello, ', 'name': String]`).
#include <Python.h>

#include "python/binding.hpp"

namespace qel::python::layout_type_calls {

PyRef header1_call(PyObject* self, PyObject* args, PyObject* kwargs);
PyRef header2_call(PyObject* self, PyObject* args, PyObject* kwargs);
PyRef header2_getitem(PyObject* self, PyObject* key);

}  // namespace qel::python::layout_type_calls
