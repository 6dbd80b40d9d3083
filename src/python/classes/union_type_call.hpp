#pragma once
// The call and the subscript of union type objects: the named unions as constructors and as the
// heads of refined types.
#include <Python.h>

#include "python/binding.hpp"

namespace qel::python::union_type_call {

PyRef union_call(PyObject* self, PyObject* args, PyObject* kwargs);
PyRef union_getitem(PyObject* self, PyObject* key);

}  // namespace qel::python::union_type_call
