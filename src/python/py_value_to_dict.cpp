#include "python/py_value_to_dict.hpp"

#include "python/binding.hpp"
#include "python/class_kit.hpp"
#include "python/conversion.hpp"
#include "python/scalar_protocol.hpp"
#include "various/memory/builders.hpp"
#include "various/memory/writable.hpp"

namespace qel::python {

namespace mem = various::memory;

namespace {

// The text of the Python error that is set (str of the exception), which is cleared.
std::string take_exception_message() {
    PyObject *type = nullptr, *value = nullptr, *traceback = nullptr;
    PyErr_Fetch(&type, &value, &traceback);
    PyErr_NormalizeException(&type, &value, &traceback);
    PyRef t = PyRef::steal(type), v = PyRef::steal(value), tb = PyRef::steal(traceback);
    PyRef text = v ? PyRef::steal(PyObject_Str(v.get())) : PyRef();
    const char* s = text ? PyUnicode_AsUTF8AndSize(text.get(), nullptr) : nullptr;
    if (!s) {
        PyErr_Clear();
        return "<exception str() failed>";
    }
    return s;
}

// A reference held for the span of one pair's conversion. The interpreter lock is held all the
// while, so it is given back directly: a PyRef would ask the thread's lock count first, which
// costs a thread-local lookup per key and per value.
class HeldForPair {
public:
    explicit HeldForPair(PyObject* o) : o_(o) { Py_INCREF(o_); }
    ~HeldForPair() { Py_DECREF(o_); }
    HeldForPair(const HeldForPair&) = delete;
    HeldForPair& operator=(const HeldForPair&) = delete;

private:
    PyObject* o_;
};

std::optional<std::string> write_pair(mem::BufferControl& bc, PyObject* key, PyObject* value) {
    // Converting runs Python code that may drop the container's own references.
    HeldForPair k(key), v(value);
    if (auto failure = write_py_value(bc, key)) return failure;
    return write_py_value(bc, value);
}

std::optional<std::string> write_pairs_of_dict(mem::BufferControl& bc, PyObject* dict) {
    PyObject *key, *value;
    Py_ssize_t pos = 0;
    // No Python code runs between pairs here (unlike an iterable's next pair), so keys and values
    // share one nesting level, entered before the first.
    std::optional<MemberLevel> level;
    while (PyDict_Next(dict, &pos, &key, &value)) {
        if (!level) level.emplace();
        HeldForPair k(key), v(value);
        if (auto failure = write_py_member(bc, key)) return failure;
        if (auto failure = write_py_member(bc, value)) return failure;
    }
    return std::nullopt;
}

std::optional<std::string> write_pairs_of_iterable(mem::BufferControl& bc, PyObject* iterable) {
    PyRef it = PyRef::steal(PyObject_GetIter(iterable));
    if (!it) {
        PyErr_Clear();
        return "In Dict1_ constructor: Expected a dictionary or iterable";
    }
    for (;;) {
        PyRef item = PyRef::steal(PyIter_Next(it.get()));
        if (!item) {
            if (PyErr_Occurred()) return "Invalid iterable item: " + take_exception_message();
            return std::nullopt;
        }
        PyObject* pair = item.get();
        std::optional<std::string> failure;
        if (PyTuple_Check(pair)) {
            if (PyTuple_Size(pair) != 2) return "Expected tuples with 2 elements";
            failure = write_pair(bc, PyTuple_GetItem(pair, 0), PyTuple_GetItem(pair, 1));
        } else if (PyList_Check(pair)) {
            if (PyList_Size(pair) != 2) return "Expected lists with 2 elements";
            // Both members are held before either is converted: converting may change the list.
            PyRef key = PyRef::borrow(PyList_GetItem(pair, 0)), value = PyRef::borrow(PyList_GetItem(pair, 1));
            failure = write_pair(bc, key.get(), value.get());
        } else {
            return "Expected an iterable with 2 elements";
        }
        if (failure) return failure;
    }
}

}  // namespace

std::optional<std::string> write_py_value_to_dict(mem::BufferControl& bc, PyObject* obj) {
    mem::BufferControl n = mem::nested(bc);
    n = mem::write_raw(n, layout_types::HeaderCode::Dict2);
    n = mem::write_raw(n, std::uint64_t{0});
    auto failure = PyDict_Check(obj) ? write_pairs_of_dict(n, obj) : write_pairs_of_iterable(n, obj);
    if (failure) return failure;
    const std::uint64_t size = mem::finish_short_form(n.start, n.current, 37, 36);
    mem::apply(bc, mem::WriteResult{size, n.total_data_shift, n.end});
    return std::nullopt;
}

layout_types::Dict_ py_value_to_dict(PyObject* obj) {
    mem::BufferControl bc = mem::get_buffer_control(mem::Shelf::Default);
    if (auto failure = write_py_value_to_dict(bc, obj)) raise_value_error(*failure);
    mem::finalize_allocation(bc);
    const auto* start = reinterpret_cast<const std::uint8_t*>(bc.start);
    return *layout_types::qel_value_from_pointer_no_copy(start).narrow<layout_types::Dict_>();
}

layout_types::Dict_ dict_from_py(PyObject* obj) {
    if (PyDict_Check(obj)) return py_value_to_dict(obj);
    if (is_value_class(Py_TYPE(obj))) {
        const layout_types::Any0_ v = scalar_protocol::value_of(obj);
        if (v.variant() == layout_types::Any0Variant::Dict1 || v.variant() == layout_types::Any0Variant::Dict2)
            return *v.narrow<layout_types::Dict_>();
    }
    raise_value_error("The input value is not a Dict.");
}

}  // namespace qel::python
