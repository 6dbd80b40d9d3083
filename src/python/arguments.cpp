#include "python/arguments.hpp"

#include <fmt/format.h>

#include <cstring>
#include <string>

namespace qel::python {

std::string type_name(PyTypeObject* type) {
    PyRef name = PyRef::steal(PyType_GetName(type));
    const char* text = name ? PyUnicode_AsUTF8AndSize(name.get(), nullptr) : nullptr;
    if (!text) {
        PyErr_Clear();
        return "?";
    }
    return text;
}

namespace {
std::string cannot_convert(PyObject* o, std::string_view target) {
    return fmt::format("'{}' object cannot be converted to '{}'", type_name(Py_TYPE(o)), target);
}
}  // namespace

CallArguments bind_arguments(const char* function_name, std::span<const char* const> names,
                             PyObject* args, PyObject* kwargs) {
    const Py_ssize_t positional = args ? PyTuple_Size(args) : 0;
    if (positional < 0) throw PythonErrorSet{};
    const auto count = static_cast<Py_ssize_t>(names.size());
    if (positional > count) {
        raise(PyExc_TypeError,
              fmt::format("{}() takes {} positional argument{} but {} {} given", function_name,
                          count, count == 1 ? "" : "s", positional, positional == 1 ? "was" : "were")
                  .c_str());
    }
    std::vector<PyObject*> values(names.size(), nullptr);
    for (Py_ssize_t i = 0; i < positional; ++i) values[i] = PyTuple_GetItem(args, i);

    if (kwargs) {
        Py_ssize_t pos = 0;
        PyObject* key = nullptr;
        PyObject* value = nullptr;
        while (PyDict_Next(kwargs, &pos, &key, &value)) {
            if (!PyUnicode_Check(key)) raise(PyExc_TypeError, "keywords must be strings");
            Py_ssize_t size = 0;
            const char* text = PyUnicode_AsUTF8AndSize(key, &size);
            if (!text) throw PythonErrorSet{};
            const std::string_view keyword(text, static_cast<std::size_t>(size));
            std::size_t index = 0;
            while (index < names.size() && keyword != names[index]) ++index;
            if (index == names.size()) {
                raise(PyExc_TypeError, fmt::format("{}() got an unexpected keyword argument '{}'",
                                                   function_name, keyword)
                                           .c_str());
            }
            if (values[index]) {
                raise(PyExc_TypeError, fmt::format("argument for {}() given by name ('{}') and "
                                                   "position ({})",
                                                   function_name, keyword, index + 1)
                                           .c_str());
            }
            values[index] = value;
        }
    }
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (!values[i]) {
            raise(PyExc_TypeError, fmt::format("{}() missing required argument '{}' (pos {})",
                                               function_name, names[i], i + 1)
                                       .c_str());
        }
    }
    return CallArguments(names, std::move(values));
}

void raise_argument_error(const char* name) {
    if (!PyErr_Occurred() || !PyErr_ExceptionMatches(PyExc_TypeError)) throw PythonErrorSet{};
    PyObject* type = nullptr;
    PyObject* value = nullptr;
    PyObject* traceback = nullptr;
    PyErr_Fetch(&type, &value, &traceback);
    PyErr_NormalizeException(&type, &value, &traceback);
    PyRef first_type = PyRef::steal(type);
    PyRef first = PyRef::steal(value);
    PyRef first_traceback = PyRef::steal(traceback);
    if (first_traceback) PyException_SetTraceback(first.get(), first_traceback.get());
    PyRef text = PyRef::steal(first ? PyObject_Str(first.get()) : nullptr);
    const char* message = text ? PyUnicode_AsUTF8AndSize(text.get(), nullptr) : nullptr;
    if (!message) {
        PyErr_Clear();
        message = "";
    }
    PyRef replacement = PyRef::checked(
        PyObject_CallFunction(PyExc_TypeError, "s",
                              fmt::format("argument '{}': {}", name, message).c_str()));
    if (first) PyException_SetCause(replacement.get(), first.release());  // steals the cause
    PyErr_SetObject(PyExc_TypeError, replacement.get());
    throw PythonErrorSet{};
}

std::string_view argument_str(PyObject* o, const char* name) {
    if (!PyUnicode_Check(o)) {
        PyErr_SetString(PyExc_TypeError, cannot_convert(o, "str").c_str());
        raise_argument_error(name);
    }
    Py_ssize_t size = 0;
    const char* text = PyUnicode_AsUTF8AndSize(o, &size);
    if (!text) raise_argument_error(name);
    return {text, static_cast<std::size_t>(size)};
}

std::string_view argument_bytes(PyObject* o, const char* name) {
    if (!PyBytes_Check(o)) {
        PyErr_SetString(PyExc_TypeError, cannot_convert(o, "bytes").c_str());
        raise_argument_error(name);
    }
    char* data = nullptr;
    Py_ssize_t size = 0;
    if (PyBytes_AsStringAndSize(o, &data, &size) < 0) raise_argument_error(name);
    return {data, static_cast<std::size_t>(size)};
}

std::int64_t argument_i64(PyObject* o, const char* name) {
    const long long v = PyLong_AsLongLong(o);
    if (v == -1 && PyErr_Occurred()) raise_argument_error(name);
    return v;
}

std::int32_t argument_i32(PyObject* o, const char* name) {
    const long long v = PyLong_AsLongLong(o);
    if (v == -1 && PyErr_Occurred()) raise_argument_error(name);
    if (v < INT32_MIN || v > INT32_MAX) {
        PyErr_SetString(PyExc_OverflowError, "out of range integral type conversion attempted");
        raise_argument_error(name);
    }
    return static_cast<std::int32_t>(v);
}

PyObject* argument_instance(PyObject* o, PyTypeObject* type, const char* name) {
    const int is = PyObject_IsInstance(o, reinterpret_cast<PyObject*>(type));
    if (is < 0) raise_argument_error(name);
    if (!is) {
        PyErr_SetString(PyExc_TypeError, cannot_convert(o, type_name(type)).c_str());
        raise_argument_error(name);
    }
    return o;
}

std::string_view CallArguments::str(std::size_t i) const { return argument_str(values_[i], names_[i]); }
std::string_view CallArguments::bytes(std::size_t i) const {
    return argument_bytes(values_[i], names_[i]);
}
std::int64_t CallArguments::i64(std::size_t i) const { return argument_i64(values_[i], names_[i]); }
std::int32_t CallArguments::i32(std::size_t i) const { return argument_i32(values_[i], names_[i]); }
PyObject* CallArguments::instance(std::size_t i, PyTypeObject* type) const {
    return argument_instance(values_[i], type, names_[i]);
}

}  // namespace qel::python
