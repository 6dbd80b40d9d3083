#pragma once
// Blocking waits of the core without the interpreter lock. The core cannot include Python, so
// the binding layer installs two hooks when the extension loads: one that gives the lock up when
// the calling thread holds it (answering a token for taking it back, or null when the thread did
// not hold it) and one that takes it back. Without hooks (the C++ tests) nothing is released.
//
// A thread that waits for other threads holding the lock deadlocks as soon as one of them needs
// it; a thread that sleeps holding it stops every other Python thread for as long.
namespace qel::kit {

struct InterpreterLockHooks {
    void* (*release)() = nullptr;       // null when the calling thread does not hold the lock
    void (*reacquire)(void* token) = nullptr;
};

// Installs the hooks (once, when the extension loads; a later call replaces them).
void install_interpreter_lock_hooks(InterpreterLockHooks hooks) noexcept;

// Gives the lock up for its lifetime when the calling thread holds it, and takes it back when the
// scope ends, also while unwinding.
class InterpreterLockReleased {
public:
    InterpreterLockReleased() noexcept;
    ~InterpreterLockReleased();
    InterpreterLockReleased(const InterpreterLockReleased&) = delete;
    InterpreterLockReleased& operator=(const InterpreterLockReleased&) = delete;

private:
    void* token_;
};

}  // namespace qel::kit
