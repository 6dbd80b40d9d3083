#pragma once
// The Python objects of the dict iterators: IteratorKeysDict1, IteratorValuesDict1 and
// IteratorItemsDict1. Each holds the iterator's three addresses and nothing else: it keeps no
// reference to the dict object, so it is usable only while the dict's bytes stay where they are.
// Python code steps them with `_next_for_patching_`, which raises StopIteration "End of
// iterator" at the end and on every later call.
#include "layout_types/container_walkers.hpp"
#include "python/binding.hpp"

namespace qel::python {

PyRef new_iterator_object(const layout_types::IteratorKeysDict1& it);
PyRef new_iterator_object(const layout_types::IteratorValuesDict1& it);
PyRef new_iterator_object(const layout_types::IteratorItemsDict1& it);

}  // namespace qel::python
