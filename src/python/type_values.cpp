#include "python/type_values.hpp"

#include "python/binding.hpp"
#include "python/module_surface.hpp"

namespace qel::python {

// The type values are not yet made: each list is empty until the type objects exist.
bool add_layout_types(PyObject*) { return true; }
bool add_union_types(PyObject*) { return true; }
bool add_other_types(PyObject*) { return true; }

bool add_type_value(PyObject* module, const char* name, PyObject* value) noexcept {
    try {
        add_to_module(module, name, value);
        return true;
    } catch (const PythonErrorSet&) {
        return false;
    }
}

void run_type_value_registrations(PyObject* module,
                                  std::initializer_list<TypeValueRegistration> registrations) {
    for (TypeValueRegistration registration : registrations) {
        if (!registration(module)) PyErr_Clear();
    }
}

}  // namespace qel::python
