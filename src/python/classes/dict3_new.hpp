#pragma once
// The plain build of a hashed dict from a Python value: the value converted into a dict, its
// pairs added in order. Conversion failures and keys that cannot be hashed raise ValueError.
#include <Python.h>

#include "layout_types/any0.hpp"

namespace qel::python {

layout_types::Dict3_ dict3_from_py(PyObject* v);

}  // namespace qel::python
