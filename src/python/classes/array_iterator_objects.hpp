#pragma once
// The objects of the iterator classes IteratorArray1, IteratorArray4 and IteratorArray5: an
// `ArrayIterator` and the Python object whose bytes it reads, kept alive while it is in use.
// Containers other than arrays (the sets) hand out IteratorArray1 objects the same way.
#include <Python.h>

#include "layout_types/array_iterators.hpp"
#include "python/binding.hpp"

namespace qel::python {

// A new object of the iterator class `class_name` over `it`, holding a reference to `owner`.
PyRef new_array_iterator_object(const char* class_name, PyObject* owner, layout_types::ArrayIterator it);

}  // namespace qel::python
