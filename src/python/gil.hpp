#pragma once
// The interpreter lock as this thread sees it. The limited API cannot ask whether the current
// thread holds the lock, so every entry from Python counts itself in a thread-local hold count.
#include <Python.h>

namespace qel::python::gil {

// Nested holds of the interpreter lock recorded on this thread.
int hold_count() noexcept;
inline bool held() noexcept { return hold_count() > 0; }

// Records, for its lifetime, that the calling thread holds the lock (Python called us).
class Held {
public:
    Held() noexcept;
    ~Held();
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
};

// Takes the lock on a thread that may not hold it (a thread of our own, a destructor).
class Acquire {
public:
    Acquire() noexcept;
    ~Acquire();
    Acquire(const Acquire&) = delete;
    Acquire& operator=(const Acquire&) = delete;

private:
    PyGILState_STATE state_;
};

// Releases the lock around a blocking wait and takes it back when the scope ends, also while
// unwinding. The thread's hold count is put aside meanwhile, so code inside does not take the
// thread for a holder of the lock.
class Release {
public:
    Release() noexcept;
    ~Release();
    Release(const Release&) = delete;
    Release& operator=(const Release&) = delete;

private:
    PyThreadState* saved_;
    int count_;
};

}  // namespace qel::python::gil
