#include "python/binding.hpp"

#include "fx/runtime/user_code_executor.hpp"

#include <cxxabi.h>

#include <exception>
#include <string>

#include "kit/panic.hpp"

namespace qel::python {
namespace {
PyObject* g_panic_exception = nullptr;
}

void release_reference(PyObject* o) noexcept {
    if (gil::held()) {
        Py_DECREF(o);
        return;
    }
    // Once the interpreter is finalising, taking its lock from a thread of our own can end or
    // crash the process; the reference is left to the process's end instead.
    if (fx::runtime::user_code_interpreter_gate().is_closed()) return;
    gil::Acquire lock;
    Py_DECREF(o);
}

PyRef PyRef::checked(PyObject* o) {
    if (!o) throw PythonErrorSet{};
    return steal(o);
}

void raise(PyObject* exception_type, const char* message) {
    PyErr_SetString(exception_type, message);
    throw PythonErrorSet{};
}

PyRef none() { return PyRef::borrow(Py_None); }
PyRef not_implemented() { return PyRef::borrow(Py_NotImplemented); }

PyObject* panic_exception_type() noexcept { return g_panic_exception; }

PyObject* create_panic_exception_type() {
    if (!g_panic_exception) {
        g_panic_exception = PyErr_NewExceptionWithDoc(
            "qel.PanicException",
            "A broken invariant inside the native core, raised with the core's own message.",
            PyExc_BaseException, nullptr);
    }
    return g_panic_exception;
}

void raise_from_current_exception() {
    auto raise_panic = [](const char* text) {
        PyErr_SetString(g_panic_exception ? g_panic_exception : PyExc_SystemError, text);
    };
    try {
        throw;
    } catch (abi::__forced_unwind&) {
        throw;  // the interpreter is ending this thread; let it
    } catch (const PythonErrorSet&) {
        if (!PyErr_Occurred()) raise_panic("a Python error was reported but none is set");
    } catch (const qel::Panic& p) {
        raise_panic(p.what());
    } catch (const std::exception& e) {
        raise_panic(e.what());
    } catch (...) {
        raise_panic("unknown C++ exception");
    }
}

}  // namespace qel::python
