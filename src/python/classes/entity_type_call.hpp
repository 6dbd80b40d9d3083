#pragma once
// Entity types as entry points from Python: calling one builds the entity its arguments
// describe, indexing one builds a refined entity type.
#include <Python.h>

#include "python/binding.hpp"

namespace qel::python {

PyRef entity_type_call(PyObject* self, PyObject* args, PyObject* kwargs);
PyRef entity_type_getitem(PyObject* self, PyObject* key);

}  // namespace qel::python
