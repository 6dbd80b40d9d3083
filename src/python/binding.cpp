#include "python/binding.hpp"

#include <cxxabi.h>

#include <exception>
#include <string>

#include "kit/panic.hpp"

namespace qel::python {
namespace {
PyObject* g_panic_exception = nullptr;
}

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
