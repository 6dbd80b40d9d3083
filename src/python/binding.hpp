#pragma once
// The thin binding layer over the CPython limited API: owned references, the translation of C++
// failures into Python exceptions at every entry point, and the entry trampolines.
//
// Every function the interpreter calls (a slot, a method, a module function, the module entry)
// goes through `Entry<F>::call`, which records the lock hold and turns a panic or any other C++
// exception into `qel.PanicException` with the same text.
#include <Python.h>

#include <type_traits>
#include <utility>

#include "python/gil.hpp"
#include "various/memory/allocator.hpp"

namespace qel::python {

// Drops a reference; takes the interpreter lock first when this thread does not hold it.
void release_reference(PyObject* o) noexcept;

// An owned (strong) reference, released under the interpreter lock.
class PyRef {
public:
    PyRef() noexcept = default;
    static PyRef steal(PyObject* o) noexcept { return PyRef(o); }
    static PyRef borrow(PyObject* o) noexcept { Py_XINCREF(o); return PyRef(o); }
    // A new reference from the C API: throws `PythonErrorSet` when it is null.
    static PyRef checked(PyObject* o);
    PyRef(const PyRef& o) noexcept : p_(o.p_) { Py_XINCREF(p_); }
    PyRef(PyRef&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
    PyRef& operator=(PyRef o) noexcept { std::swap(p_, o.p_); return *this; }
    ~PyRef() { if (p_) release_reference(p_); }
    PyObject* get() const noexcept { return p_; }
    PyObject* release() noexcept { return std::exchange(p_, nullptr); }
    explicit operator bool() const noexcept { return p_ != nullptr; }

private:
    explicit PyRef(PyObject* o) noexcept : p_(o) {}
    PyObject* p_ = nullptr;
};

// Thrown by C++ code that has already set a Python error.
struct PythonErrorSet {};

// Sets a Python error and throws `PythonErrorSet`.
[[noreturn]] void raise(PyObject* exception_type, const char* message);
// Throws `PythonErrorSet` when the C API reported failure (a negative status).
inline void check_status(int status) {
    if (status < 0) throw PythonErrorSet{};
}

PyRef none();
PyRef not_implemented();

// The module's panic exception type (a BaseException subclass); created with the module.
PyObject* panic_exception_type() noexcept;
PyObject* create_panic_exception_type();

// Inside a catch block: sets the Python error for the exception being handled. A panic and any
// other C++ exception become the panic exception with the same text; `PythonErrorSet` keeps the
// error already set; a forced unwind is rethrown.
void raise_from_current_exception();

// Runs `body` and turns a C++ failure into a Python exception. Returns nullptr when one was
// raised.
template <class F>
PyObject* guarded(F&& body) {
    try {
        return std::forward<F>(body)();
    } catch (...) {
        raise_from_current_exception();
        return nullptr;
    }
}

namespace detail {
template <class R>
using EntryResult = std::conditional_t<std::is_same_v<R, PyRef>, PyObject*, R>;

template <class R>
EntryResult<R> failure_value() noexcept {
    if constexpr (std::is_pointer_v<R> || std::is_same_v<R, PyRef>) return nullptr;
    else return static_cast<R>(-1);  // int, Py_ssize_t, Py_hash_t slots report -1
}
}  // namespace detail

// The trampoline of one C++ function `F`, with F's parameters. A function returning `PyRef`
// hands the interpreter its new reference; a void function reports a failure as unraisable.
template <auto F>
struct Entry;

template <class R, class... A, R (*F)(A...)>
struct Entry<F> {
    static detail::EntryResult<R> call(A... args) {
        // Declared first, so the shelf goes back only after every reference is handed over.
        various::memory::ShelfCallScope scratch;
        gil::Held held;
        try {
            if constexpr (std::is_void_v<R>) {
                F(args...);
            } else if constexpr (std::is_same_v<R, PyRef>) {
                return F(args...).release();
            } else {
                return F(args...);
            }
        } catch (...) {
            raise_from_current_exception();
            if constexpr (std::is_void_v<R>) {
                PyErr_WriteUnraisable(nullptr);
            } else {
                return detail::failure_value<R>();
            }
        }
    }
};

template <auto F>
void* entry_pointer() noexcept {
    return reinterpret_cast<void*>(&Entry<F>::call);
}

}  // namespace qel::python
