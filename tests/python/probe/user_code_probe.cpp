// A test-only extension that runs Python callables as jobs of the user-code scheduler, on the
// dedicated worker thread, the way background work will: the caller releases the interpreter
// lock and waits; the job takes the lock only around its call into Python.
#include <Python.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "fx/runtime/async_runtime.hpp"
#include "fx/runtime/user_code_scheduler.hpp"
#include "kit/async/named_thread.hpp"
#include "python/arguments.hpp"
#include "python/binding.hpp"
#include "python/gil.hpp"
#include "python/user_code_interpreter.hpp"

namespace qel::python::probe {
namespace {

using fx::runtime::EvalJobSpec;

struct Seen {
    std::string thread;
    int holds_before = -1;
    int holds_inside = -1;
    int holds_after = -1;
    long long result = 0;
    bool mark_seen_outside_python = false;
};

std::atomic<bool> g_mark{false};

// Calls `fn` under the worker's entry into Python and returns its int result.
long long call_in_python(PyObject* fn, int* holds_inside) {
    user_code::EnterInterpreter entered;
    if (holds_inside) *holds_inside = gil::hold_count();
    PyObject* r = PyObject_CallNoArgs(fn);
    if (!r) {
        PyErr_Clear();
        qel::panic("the callable raised");
    }
    long long v = PyLong_AsLongLong(r);
    Py_DECREF(r);
    return v;
}

constexpr const char* kRunArgs[] = {"fn", "wait_for_mark"};
PyRef run_on_worker(PyObject*, PyObject* args, PyObject* kwargs) {
    const CallArguments bound = bind_arguments("run_on_worker", kRunArgs, args, kwargs);
    PyObject* fn = bound[0];
    const bool wait_for_mark = PyObject_IsTrue(bound[1]) == 1;
    user_code::ensure_exit_hook_registered();
    g_mark = false;
    auto job = [fn, wait_for_mark] {
        Seen s;
        s.thread = kit::current_thread_name().value_or("?");
        s.holds_before = gil::hold_count();
        if (wait_for_mark) {
            // A Python thread sets the mark: it can only run while this job is outside Python.
            for (int i = 0; i < 5000 && !g_mark; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            s.mark_seen_outside_python = g_mark;
        }
        s.result = call_in_python(fn, &s.holds_inside);
        s.holds_after = gil::hold_count();
        return s;
    };
    std::expected<Seen, fx::runtime::SchedulerError> out;
    {
        gil::Release released;
        out = fx::runtime::run_async_blocking(
            fx::runtime::submit<Seen>(EvalJobSpec{"probe job", std::nullopt, "probe", std::nullopt}, std::move(job)));
    }
    if (!out) {
        PyErr_SetString(PyExc_RuntimeError, fx::runtime::debug_text(out.error()).c_str());
        throw PythonErrorSet{};
    }
    return PyRef::checked(Py_BuildValue("(siiiLO)", out->thread.c_str(), out->holds_before, out->holds_inside,
                                        out->holds_after, out->result,
                                        out->mark_seen_outside_python ? Py_True : Py_False));
}

PyRef mark(PyObject*, PyObject*) {
    g_mark = true;
    return none();
}

// ---- A job still in flight when the interpreter exits ----------------------------------------

struct Background {
    std::mutex m;
    std::condition_variable cv;
    bool go = false;
    bool done = false;
    std::string outcome;
    std::atomic<bool> entered{false};
};
Background& background() {
    static Background* b = new Background();  // used by a thread that may outlive the interpreter
    return *b;
}

// mode 0: the job waits (outside Python) until wait_for_background_outcome, then enters Python.
// mode 1: the job enters Python at once and calls fn there.
constexpr const char* kStartArgs[] = {"fn", "mode"};
PyRef start_background_job(PyObject*, PyObject* args, PyObject* kwargs) {
    const CallArguments bound = bind_arguments("start_background_job", kStartArgs, args, kwargs);
    PyObject* fn = bound[0];
    const int mode = bound.i32(1);
    Py_INCREF(fn);  // kept for the life of the process
    user_code::ensure_exit_hook_registered();
    std::thread([fn, mode] {
        Background& b = background();
        auto job = [fn, mode, &b] {
            if (mode == 0) {
                std::unique_lock lock(b.m);
                b.cv.wait(lock, [&] { return b.go; });
            }
            user_code::EnterInterpreter entered;
            b.entered = true;
            PyObject* r = PyObject_CallNoArgs(fn);
            long long v = r ? PyLong_AsLongLong(r) : -1;
            Py_XDECREF(r);
            return v;
        };
        auto out = fx::runtime::run_async_blocking(
            fx::runtime::submit<long long>(EvalJobSpec{"exit job", std::nullopt, "probe_exit", std::nullopt}, std::move(job)));
        std::lock_guard lock(b.m);
        b.outcome = out ? "ok " + std::to_string(*out) : fx::runtime::debug_text(out.error());
        b.done = true;
        b.cv.notify_all();
    }).detach();
    return none();
}

PyRef job_entered(PyObject*, PyObject*) { return PyRef::borrow(background().entered ? Py_True : Py_False); }

PyRef wait_for_background_outcome(PyObject*, PyObject*) {
    Background& b = background();
    std::string outcome = "<no outcome within 10 s>";
    {
        gil::Release released;
        std::unique_lock lock(b.m);
        b.go = true;
        b.cv.notify_all();
        if (b.cv.wait_for(lock, std::chrono::seconds(10), [&] { return b.done; })) outcome = b.outcome;
    }
    return PyRef::checked(PyUnicode_FromStringAndSize(outcome.data(), static_cast<Py_ssize_t>(outcome.size())));
}

template <auto F>
PyCFunction fn() {
    return reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(&Entry<F>::call));
}

PyMethodDef g_methods[] = {
    {"run_on_worker", fn<&run_on_worker>(), METH_VARARGS | METH_KEYWORDS, nullptr},
    {"mark", fn<&mark>(), METH_NOARGS, nullptr},
    {"start_background_job", fn<&start_background_job>(), METH_VARARGS | METH_KEYWORDS, nullptr},
    {"job_entered", fn<&job_entered>(), METH_NOARGS, nullptr},
    {"wait_for_background_outcome", fn<&wait_for_background_outcome>(), METH_NOARGS, nullptr},
    {nullptr, nullptr, 0, nullptr},
};

PyModuleDef g_def = {PyModuleDef_HEAD_INIT, "_qel_user_code_probe", "", -1, g_methods,
                     nullptr, nullptr, nullptr, nullptr};

PyRef probe_entry() {
    PyRef module = PyRef::checked(PyModule_Create(&g_def));
    PyObject* panic_type = create_panic_exception_type();
    if (!panic_type) throw PythonErrorSet{};
    check_status(PyModule_AddObjectRef(module.get(), "PanicException", panic_type));
    return module;
}

}  // namespace
}  // namespace qel::python::probe

extern "C" __attribute__((visibility("default"))) PyObject* PyInit__qel_user_code_probe() {
    return qel::python::Entry<&qel::python::probe::probe_entry>::call();
}
