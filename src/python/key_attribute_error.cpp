#include "python/key_attribute_error.hpp"

#include "python/binding.hpp"

namespace qel::python {

std::optional<PyRef> own_attribute(PyObject* self, PyObject* name) {
    if (PyObject* found = PyObject_GenericGetAttr(self, name)) return PyRef::steal(found);
    if (!PyErr_ExceptionMatches(PyExc_AttributeError)) throw PythonErrorSet{};
    return std::nullopt;
}

std::string_view attribute_name_text(PyObject* name) {
    Py_ssize_t n = 0;
    const char* text = PyUnicode_AsUTF8AndSize(name, &n);
    if (!text) throw PythonErrorSet{};
    return {text, static_cast<std::size_t>(n)};
}

PyObject* key_attribute_error_type() {
    static PyObject* type = nullptr;  // guarded by the interpreter lock; never released
    if (type) return type;
    PyRef bases = PyRef::checked(PyTuple_Pack(2, PyExc_KeyError, PyExc_AttributeError));
    type = PyRef::checked(PyErr_NewException("qel.KeyAttributeError", bases.get(), nullptr)).release();
    return type;
}

void raise_key_attribute_error(PyObject* name) {
    // A tuple value would be spread over the arguments; the name is one argument whatever it is.
    PyRef args = PyRef::checked(PyTuple_Pack(1, name));
    PyObject* type = key_attribute_error_type();
    PyRef error = PyRef::checked(PyObject_Call(type, args.get(), nullptr));
    PyErr_SetObject(type, error.get());
    throw PythonErrorSet{};
}

}  // namespace qel::python
