#pragma once
// Entering Python from the user-code worker (or any thread of our own) for as long as a job runs
// Python, and nothing longer. Once the interpreter is finalising (seen by an exit hook, not by
// `_graceful_shutdown`, after which user code still runs), entries are refused: taking the lock
// of an interpreter that is going away can end or crash the process.
#include <Python.h>

#include "python/gil.hpp"

namespace qel::python::user_code {

// Registers the interpreter exit hook once per process (an `atexit` function, which runs before
// the interpreter starts finalising). Call with the interpreter lock held, before handing work
// that enters Python to the user-code scheduler. The hook closes the interpreter gate and waits,
// with the lock released, up to one second for jobs that are inside Python to leave it.
void ensure_exit_hook_registered();
bool exit_hook_registered() noexcept;

// Takes the interpreter lock on a thread that does not hold it, for the guard's lifetime. Throws
// fx::runtime::InterpreterFinalizing (nothing entered) once the interpreter is finalising; the
// worker answers such a job with BackendFailed. Not noexcept on purpose: the interpreter ends a
// thread that asks for the lock too late with a forced unwind, which must be able to pass.
class EnterInterpreter {
public:
    EnterInterpreter();
    ~EnterInterpreter();
    EnterInterpreter(const EnterInterpreter&) = delete;
    EnterInterpreter& operator=(const EnterInterpreter&) = delete;

private:
    struct Ticket {
        Ticket();
        ~Ticket();
    };
    struct Lock {
        Lock();
        ~Lock();
        PyGILState_STATE state;
    };
    Ticket ticket_;  // leaves the gate last, also when the interpreter ends the thread
    Lock lock_;
    gil::Held held_;
};

}  // namespace qel::python::user_code
