#pragma once
// EntityTable_'s constructor and look-ups (entity_table_members.cpp), added to the class in
// entity_table_classes.cpp.
#include "python/binding.hpp"

namespace qel::python::entity_table_members {

PyRef table_new(PyTypeObject* type, PyObject* args, PyObject* kwargs);
Py_ssize_t table_len(PyObject* self);
PyRef entity_count(PyObject* self, PyObject*);
PyRef next_local_id(PyObject* self, PyObject*);
PyRef schema(PyObject* self, PyObject*);
PyRef indexes(PyObject* self, PyObject*);
PyRef local_ids(PyObject* self, PyObject*);
PyRef get(PyObject* self, PyObject* args, PyObject* kwargs);
PyRef identity(PyObject* self, PyObject* args, PyObject* kwargs);
PyRef get_identified_entity(PyObject* self, PyObject* args, PyObject* kwargs);
PyRef identity_identified_entity(PyObject* self, PyObject* args, PyObject* kwargs);
PyRef get_by(PyObject* self, PyObject* args, PyObject* kwargs);
PyRef entities_by(PyObject* self, PyObject* args, PyObject* kwargs);

}  // namespace qel::python::entity_table_members
