#pragma once
// The Python objects of the dict iterators: IteratorKeysDict1, IteratorValuesDict1 and
// IteratorItemsDict1. Each holds the iterator's three addresses and the object whose bytes they
// point into (the dict object owns its bytes: without the reference they would be given back
// while the iterator still reads them). Python code steps them with `_next_for_patching_`, which raises StopIteration "End of
// iterator" at the end and on every later call.
#include "layout_types/container_walkers.hpp"
#include "python/binding.hpp"

namespace qel::python {

// A new iterator object over `it`, holding a reference to `owner`.
PyRef new_iterator_object(PyObject* owner, const layout_types::IteratorKeysDict1& it);
PyRef new_iterator_object(PyObject* owner, const layout_types::IteratorValuesDict1& it);
PyRef new_iterator_object(PyObject* owner, const layout_types::IteratorItemsDict1& it);

}  // namespace qel::python
