#pragma once
// Calling a layout type object (`qel.Int64(5)`, `qel.Array2([...])`) and subscripting a two-byte
// one (`qel.Sequence['hello, ', 'name': String]`).
#include <Python.h>

#include <cstdint>

#include "python/binding.hpp"

namespace qel::python::layout_type_calls {

PyRef header1_call(PyObject* self, PyObject* args, PyObject* kwargs);
PyRef header2_call(PyObject* self, PyObject* args, PyObject* kwargs);
PyRef header2_getitem(PyObject* self, PyObject* key);

}  // namespace qel::python::layout_type_calls

namespace qel::python::layout_type_calls {

// Array3, Array4 and Array5 (sub-codes 16, 32, 33 of the family 42): the elements of one
// argument (an array's own, or what `to_array` makes of another value), or a hash text.
PyRef construct_sized_array(PyObject* args, PyObject* kwargs, std::uint8_t sub);

// MultiIndexTable: the keywords columns, indexes and rows, each checked for its kind.
PyRef construct_multi_index_table(PyObject* args, PyObject* kwargs);
// EntityTable (schema, indexes, next_local_id, entities) and EntityStore (tables): keywords only.
PyRef construct_entity_table(PyObject* args, PyObject* kwargs);
PyRef construct_entity_store(PyObject* args, PyObject* kwargs);

}  // namespace qel::python::layout_type_calls
