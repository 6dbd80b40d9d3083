#pragma once
// The named type values of the module: the layout type objects, the named unions and the UID
// types. Each registration adds its values in its fixed order and stops at the first failure;
// the module entry drops that failure and goes on, so the import still succeeds.
#include <Python.h>

#include <initializer_list>

namespace qel::python {

// Each returns true, or false with the Python error of the first addition that failed (the
// values added before it stay).
bool add_layout_types(PyObject* module);  // "UInt32", "Dict1", ... in handle-variant order
bool add_union_types(PyObject* module);   // "Int", "Float", "String", ..., "Any"
bool add_other_types(PyObject* module);   // "UID", "SnapshotUID", "AnyUID"

// Adds one type value (borrowed) as an attribute and to `__all__`; false with the Python error
// set on failure.
bool add_type_value(PyObject* module, const char* name, PyObject* value) noexcept;

using TypeValueRegistration = bool (*)(PyObject* module);

// Runs the registrations in order; the error of a failing one is cleared and the next runs.
// A panic inside one is not a registration failure: it propagates.
void run_type_value_registrations(PyObject* module,
                                  std::initializer_list<TypeValueRegistration> registrations);

}  // namespace qel::python
