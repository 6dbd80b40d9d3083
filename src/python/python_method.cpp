#include "python/python_method.hpp"

#include <mutex>
#include <optional>
#include <thread>

#include "kit/panic.hpp"
#include "python/conversion.hpp"
#include "python/gil.hpp"

namespace qel::python {
namespace {

using layout_types::Any0_;

constexpr std::size_t kMaxArguments = 10;

class PyMethodRecord final : public fx::codebase_manager::PythonMethodRecord {
public:
    PyMethodRecord(PyObject* globals, PyObject* callable)
        : globals_(PyRef::borrow(globals)), callable_(PyRef::borrow(callable)) {}
    // Records in process-wide stores end after the interpreter: their references are then left
    // to the process's end.
    ~PyMethodRecord() override {
        if (!Py_IsInitialized()) {
            (void)globals_.release();
            (void)callable_.release();
        }
    }

    std::optional<Any0_> call(std::span<const Any0_> args) override {
        std::unique_lock<std::recursive_mutex> lock(mutex_, std::try_to_lock);
        if (!lock.owns_lock()) {
            if (gil::held()) {
                gil::Release released;
                lock.lock();
            } else {
                lock.lock();
            }
        }
        if (poisoned_) panic("called `Result::unwrap()` on an `Err` value: PoisonError { .. }");
        std::optional<gil::Acquire> acquired;
        if (!gil::held()) acquired.emplace();
        try {
            return run(args);
        } catch (...) {
            // A fault inside the call leaves the method's state unknown to the next caller.
            poisoned_ = true;
            throw;
        }
    }

private:
    std::optional<Any0_> run(std::span<const Any0_> args) {
        if (args.size() > kMaxArguments) {
            PyErr_SetString(PyExc_ValueError, "Python Qel Methods cannot be executed with more than 10 arguments.");
            return report_and_skip();
        }
        PyRef tuple = PyRef::checked(PyTuple_New(static_cast<Py_ssize_t>(args.size())));
        for (std::size_t i = 0; i < args.size(); ++i) {
            PyObject* object = into_py(args[i]).release();
            PyTuple_SetItem(tuple.get(), static_cast<Py_ssize_t>(i), object);  // steals the reference
        }
        PyRef result = PyRef::steal(PyObject_Call(callable_.get(), tuple.get(), nullptr));
        if (!result.get()) return report_and_skip();
        auto value = py_to_qel_enum_detached(result.get());  // `result` goes at return
        if (!value) {
            PyErr_SetString(PyExc_ValueError, value.error().c_str());
            return report_and_skip();
        }
        return *value;
    }

    // One "Error: " line with the exception's repr on standard output; the exception is dropped
    // and the call goes on to the next method.
    static std::optional<Any0_> report_and_skip() {
        PyObject *type = nullptr, *value = nullptr, *traceback = nullptr;
        PyErr_Fetch(&type, &value, &traceback);
        PyErr_NormalizeException(&type, &value, &traceback);
        PyRef t = PyRef::steal(type), v = PyRef::steal(value), tb = PyRef::steal(traceback);
        PyRef text = PyRef::steal(PyObject_Repr(v.get() ? v.get() : Py_None));
        if (text.get()) PySys_FormatStdout("Error: %U\n", text.get());
        PyErr_Clear();
        return std::nullopt;
    }

    PyRef globals_, callable_;
    std::recursive_mutex mutex_;
    bool poisoned_ = false;
};

}  // namespace

std::shared_ptr<fx::codebase_manager::PythonMethodRecord> make_python_method(PyObject* globals, PyObject* callable) {
    return std::make_shared<PyMethodRecord>(globals, callable);
}

}  // namespace qel::python
