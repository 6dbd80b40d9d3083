#include "python/classes/field_slices.hpp"

#include "python/arguments.hpp"
#include "python/conversion.hpp"

namespace qel::python {

bool is_pair_slice_dict(PyObject* slice) {
    // `indices` normalises integer and None bounds; a length of 0 is enough to learn the step.
    PyRef indices = PyRef::steal(PyObject_CallMethod(slice, "indices", "n", Py_ssize_t{0}));
    if (indices) {
        PyObject* step = PyTuple_GetItem(indices.get(), 2);
        if (!step) throw PythonErrorSet{};
        const long value = PyLong_AsLong(step);
        if (value == -1 && PyErr_Occurred()) throw PythonErrorSet{};
        return value == 1;
    }
    PyErr_Clear();
    PyRef step = PyRef::checked(PyObject_GetAttrString(slice, "step"));
    return step.get() == Py_None;
}

std::pair<std::string, layout_types::Any0_> slice_to_pair_dict(PyObject* slice) {
    PyRef start = PyRef::checked(PyObject_GetAttrString(slice, "start"));
    if (!PyUnicode_Check(start.get())) {
        const std::string message = "'" + type_name(Py_TYPE(start.get())) + "' object cannot be converted to 'PyString'";
        raise(PyExc_TypeError, message.c_str());
    }
    Py_ssize_t size = 0;
    const char* text = PyUnicode_AsUTF8AndSize(start.get(), &size);
    if (!text) throw PythonErrorSet{};
    PyRef stop = PyRef::checked(PyObject_GetAttrString(slice, "stop"));
    return {std::string(text, static_cast<std::size_t>(size)), extract_value(stop.get())};
}

std::optional<layout_types::Type_> subscript_type(PyObject* element) {
    if (PySlice_Check(element) || element == Py_Ellipsis) return std::nullopt;
    auto value = py_to_qel_enum(element);
    if (!value) {
        PyErr_Clear();
        return std::nullopt;
    }
    return value->to_Type();
}

}  // namespace qel::python
