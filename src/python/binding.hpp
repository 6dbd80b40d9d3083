#pragma once
// The thin binding layer over the CPython limited API: owned references and the translation of
// C++ failures into Python exceptions at every entry point.
#include <Python.h>

#include <string_view>
#include <utility>

namespace qel::python {

// An owned (strong) reference.
class PyRef {
public:
    PyRef() noexcept = default;
    static PyRef steal(PyObject* o) noexcept { return PyRef(o); }
    static PyRef borrow(PyObject* o) noexcept { Py_XINCREF(o); return PyRef(o); }
    PyRef(const PyRef& o) noexcept : p_(o.p_) { Py_XINCREF(p_); }
    PyRef(PyRef&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
    PyRef& operator=(PyRef o) noexcept { std::swap(p_, o.p_); return *this; }
    ~PyRef() { Py_XDECREF(p_); }
    PyObject* get() const noexcept { return p_; }
    PyObject* release() noexcept { return std::exchange(p_, nullptr); }
    explicit operator bool() const noexcept { return p_ != nullptr; }

private:
    explicit PyRef(PyObject* o) noexcept : p_(o) {}
    PyObject* p_ = nullptr;
};

// Thrown by C++ code that has already set a Python error.
struct PythonErrorSet {};

// The module's panic exception type (a BaseException subclass); created with the module.
PyObject* panic_exception_type() noexcept;
PyObject* create_panic_exception_type();

// Runs `body` and turns a C++ failure into a Python exception: a panic into the panic
// exception with the same text, a set Python error through as it is, anything else into a
// panic exception. Returns nullptr when an exception was raised.
template <class F>
PyObject* guarded(F&& body);

void raise_from_current_exception();

template <class F>
PyObject* guarded(F&& body) {
    try {
        return std::forward<F>(body)();
    } catch (...) {
        raise_from_current_exception();
        return nullptr;
    }
}

}  // namespace qel::python
