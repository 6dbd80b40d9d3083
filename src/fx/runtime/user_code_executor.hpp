#pragma once
// The dedicated user-code worker: the one thread of the process, "qel-python-user-code", on
// which background work runs Python user code. The user-code scheduler hands it one job at a
// time; the worker runs the job, catches a panic in it and answers through a one-shot channel.
// The worker never takes the interpreter lock itself: the code a job calls takes it where it
// enters Python (python/user_code_interpreter.hpp), and only while it runs Python.
//
// The thread starts with the first job and lives as long as the process; nobody joins it.
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <utility>

#include "kit/async/channel.hpp"
#include "kit/async/oneshot.hpp"
#include "kit/async/task.hpp"
#include "kit/lazy_cell.hpp"

namespace qel::fx::runtime {

inline constexpr std::string_view kUserCodeThreadName = "qel-python-user-code";
inline constexpr std::string_view kUserCodeBackend = "single_queue_in_process_dedicated_thread";

// A boxed value of any type with a run-time type check: what type-erased jobs return. A result
// of type void needs no allocation.
class UserCodeValue {
public:
    UserCodeValue() = default;
    UserCodeValue(UserCodeValue&&) noexcept = default;
    UserCodeValue& operator=(UserCodeValue&&) noexcept = default;

    template <class T>
    static UserCodeValue make(T value) {
        UserCodeValue v;
        v.type_ = &typeid(T);
        v.ptr_ = Ptr(new T(std::move(value)), [](void* p) { delete static_cast<T*>(p); });
        return v;
    }
    static UserCodeValue make_void() {
        UserCodeValue v;
        v.type_ = &typeid(void);
        return v;
    }

    template <class T>
    bool holds() const noexcept {
        return type_ && *type_ == typeid(T);
    }
    // The value, moved out; the caller has checked holds<T>().
    template <class T>
    T take() && {
        T out = std::move(*static_cast<T*>(ptr_.get()));
        ptr_.reset();
        type_ = nullptr;
        return out;
    }

private:
    using Ptr = std::unique_ptr<void, void (*)(void*)>;
    const std::type_info* type_ = nullptr;
    Ptr ptr_{nullptr, [](void*) {}};
};

// Runs `job` and boxes its result.
template <class F>
UserCodeValue box_job_result(F& job) {
    using R = std::invoke_result_t<F&>;
    if constexpr (std::is_void_v<R>) {
        job();
        return UserCodeValue::make_void();
    } else if constexpr (std::is_same_v<R, UserCodeValue>) {
        return job();
    } else {
        return UserCodeValue::make<R>(job());
    }
}

using UserCodeJob = std::move_only_function<UserCodeValue()>;

// A job that did not produce a value.
struct UserCodeExecutorError {
    std::string label;
    std::string message;
    bool operator==(const UserCodeExecutorError&) const = default;
};

using WorkerReply = std::expected<UserCodeValue, UserCodeExecutorError>;

struct WorkerRequest {
    std::string label;
    UserCodeJob job;
    kit::OneShotSender<WorkerReply> reply;
};

struct DedicatedUserCodeWorker {
    kit::Sender<WorkerRequest> sender;
};

// ---- Interpreter exit -------------------------------------------------------------------------

// Thrown by code that was about to enter Python when the interpreter is finalising; the worker
// answers the job with its message instead of a panic text.
class InterpreterFinalizing : public std::exception {
public:
    const char* what() const noexcept override;
};
inline constexpr std::string_view kInterpreterFinalizingMessage =
    "the Python interpreter is finalizing; user code was not run";

// Whether Python may still be entered from a thread of our own. The Python side closes it from
// an interpreter exit hook; from then on the worker refuses jobs and entries into Python are
// refused. Entries already inside Python are waited for, at most `wait` long.
class InterpreterGate {
public:
    // Counts an entry into Python; false (and nothing counted) once the gate is closed.
    bool try_enter();
    void leave();
    bool is_closed() const noexcept { return closed_.load(std::memory_order_acquire); }
    // Closes the gate and waits up to `wait` for the entries inside to leave; true when none is
    // left inside.
    bool close_and_wait(std::chrono::milliseconds wait);
    std::size_t inside() const;

private:
    mutable std::mutex mutex_;
    std::condition_variable left_;
    std::size_t inside_ = 0;
    std::atomic<bool> closed_{false};
};

// The process's gate (never destroyed: the worker may read it during static destruction).
InterpreterGate& user_code_interpreter_gate();

// ---- The worker ---------------------------------------------------------------------------------

// The worker, started by the first job. A failed start stays failed.
extern kit::LazyCell<DedicatedUserCodeWorker>& DEDICATED_USER_CODE_WORKER;
DedicatedUserCodeWorker& dedicated_user_code_worker();

// The initialiser of DEDICATED_USER_CODE_WORKER: the request channel, the thread, and (at log
// level 2.0 or below) the "RuntimeUserCodeWorkerThreadCreated" record, logged on the calling
// thread.
DedicatedUserCodeWorker start_worker();

// The worker thread's body: one request after the other until every sender has gone.
void worker_loop(kit::Receiver<WorkerRequest> receiver);

// Runs one request's job under the panic guard and sends the reply (dropped when nobody waits).
void run_worker_request(WorkerRequest request);

// The text of a panic payload caught by the worker: a panic's or a text's message, or
// "non-string panic payload".
std::string panic_payload_text(std::exception_ptr payload);

// The encoded "RuntimeUserCodeWorkerThreadCreated" Event entity.
std::vector<std::uint8_t> build_worker_created_record(std::uint64_t allocator_bytes, double unix_seconds);

namespace detail {
// Hands a request to the worker and waits for its reply, mapping a closed channel or a dropped
// reply to the worker's failure messages.
kit::Task<WorkerReply> send_to_worker(std::string label, UserCodeJob job);
}  // namespace detail

// Hands `job` to the worker thread and waits for its result without blocking the calling task.
template <class R, class F>
kit::Task<std::expected<R, UserCodeExecutorError>> run_user_code(std::string label, F job) {
    UserCodeJob wrapped = [job = std::move(job)]() mutable -> UserCodeValue { return box_job_result(job); };
    WorkerReply reply = co_await detail::send_to_worker(label, std::move(wrapped));
    if (!reply) co_return std::unexpected(std::move(reply.error()));
    if constexpr (std::is_same_v<R, UserCodeValue>) {
        co_return std::move(*reply);
    } else if constexpr (std::is_void_v<R>) {
        if (reply->template holds<void>()) co_return std::expected<void, UserCodeExecutorError>{};
    } else {
        if (reply->template holds<R>()) co_return std::move(*reply).template take<R>();
    }
    co_return std::unexpected(UserCodeExecutorError{std::move(label), "user-code worker returned an unexpected result type"});
}

}  // namespace qel::fx::runtime
