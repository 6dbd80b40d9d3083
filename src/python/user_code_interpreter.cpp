#include "python/user_code_interpreter.hpp"

#include <atomic>
#include <chrono>

#include "fx/runtime/user_code_executor.hpp"
#include "kit/panic.hpp"
#include "python/binding.hpp"

namespace qel::python::user_code {
namespace {

std::atomic<bool> g_registered{false};

// atexit runs it on the main thread with the lock held, before finalisation begins.
PyObject* on_interpreter_exit(PyObject*, PyObject*) {
    gil::Held held;
    try {
        gil::Release released;  // a job inside Python needs the lock to finish
        fx::runtime::user_code_interpreter_gate().close_and_wait(std::chrono::seconds(1));
    }
    QEL_RETHROW_FORCED_UNWIND
    catch (...) {
        // Closing cannot fail in a way that should stop the other exit functions.
    }
    Py_RETURN_NONE;
}

PyMethodDef g_exit_hook_def = {"_qel_user_code_interpreter_exit", on_interpreter_exit, METH_NOARGS,
                               "Refuses further entries of user-code jobs into Python."};

}  // namespace

bool exit_hook_registered() noexcept { return g_registered.load(std::memory_order_acquire); }

void ensure_exit_hook_registered() {
    if (g_registered.load(std::memory_order_acquire)) return;
    // The lock serialises the callers, so the hook is registered once.
    PyRef atexit = PyRef::checked(PyImport_ImportModule("atexit"));
    PyRef hook = PyRef::checked(PyCFunction_NewEx(&g_exit_hook_def, nullptr, nullptr));
    PyRef done = PyRef::checked(PyObject_CallMethod(atexit.get(), "register", "O", hook.get()));
    g_registered.store(true, std::memory_order_release);
}

EnterInterpreter::Ticket::Ticket() {
    if (!Py_IsInitialized() || !fx::runtime::user_code_interpreter_gate().try_enter())
        throw fx::runtime::InterpreterFinalizing();
}
EnterInterpreter::Ticket::~Ticket() { fx::runtime::user_code_interpreter_gate().leave(); }

EnterInterpreter::Lock::Lock() : state(PyGILState_Ensure()) {}
EnterInterpreter::Lock::~Lock() { PyGILState_Release(state); }

EnterInterpreter::EnterInterpreter() {
    if (exit_hook_registered()) return;
    try {
        ensure_exit_hook_registered();
    } catch (const PythonErrorSet&) {
        PyErr_Clear();  // the job's Python code may still run; a later entry tries again
    }
}

EnterInterpreter::~EnterInterpreter() = default;

}  // namespace qel::python::user_code
