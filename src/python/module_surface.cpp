#include "python/module_surface.hpp"

#include "python/binding.hpp"

namespace qel::python {

void add_to_module(PyObject* module, const char* name, PyObject* value) {
    PyRef all = PyRef::steal(PyObject_GetAttrString(module, "__all__"));
    if (!all) {
        if (!PyErr_ExceptionMatches(PyExc_AttributeError)) throw PythonErrorSet{};
        PyErr_Clear();
        all = PyRef::checked(PyList_New(0));
        check_status(PyModule_AddObjectRef(module, "__all__", all.get()));
    }
    check_status(PyModule_AddObjectRef(module, name, value));
    PyRef text = PyRef::checked(PyUnicode_FromString(name));
    check_status(PyList_Append(all.get(), text.get()));
}

}  // namespace qel::python
