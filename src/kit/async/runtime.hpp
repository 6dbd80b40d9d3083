#pragma once
// The asynchronous runtime: an I/O context run by a fixed number of named worker threads, a
// capped pool of blocking threads started on demand, and the bridge by which a thread blocks on
// a coroutine. A worker that blocks lends its scheduling role to a spare thread of the pool
// (block_in_place), so the runtime keeps running its other tasks meanwhile.
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <type_traits>
#include <variant>
#include <vector>

#include "kit/async/oneshot.hpp"
#include "kit/async/task.hpp"
#include "kit/panic.hpp"

namespace qel::kit {

class Runtime;
namespace detail {
void drive_current_thread_until(Runtime& rt, const bool& done);
}

enum class RuntimeFlavor {
    MultiThread,    // worker threads run the tasks
    CurrentThread,  // tasks run only while a thread is inside block_on
};

struct RuntimeConfig {
    RuntimeFlavor flavor = RuntimeFlavor::MultiThread;
    std::size_t worker_threads = 2;
    std::size_t max_blocking_threads = 4;
    std::string thread_name = "qel-async";   // for worker and blocking threads alike
    std::function<void()> on_thread_start;   // run on each runtime thread as it starts
    std::function<void()> on_thread_stop;    // and as it ends
    std::chrono::milliseconds blocking_keep_alive{10'000};  // idle time before a blocking thread ends
};

class Runtime {
public:
    // Starts the worker threads; throws std::system_error when a thread cannot be started.
    explicit Runtime(RuntimeConfig config);
    // Stops the runtime and joins its threads (the shared runtime is never destroyed).
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    boost::asio::any_io_executor executor() { return ctx_.get_executor(); }
    boost::asio::io_context& context() { return ctx_; }
    RuntimeFlavor flavor() const { return config_.flavor; }
    const RuntimeConfig& config() const { return config_; }

    // The runtime the calling thread is in: set on its worker and blocking threads and inside
    // enter()/block_on(). nullptr elsewhere.
    static Runtime* current() noexcept;

    // Makes this the calling thread's current runtime until the guard ends.
    class EnterGuard {
    public:
        explicit EnterGuard(Runtime* rt);
        ~EnterGuard();
        EnterGuard(const EnterGuard&) = delete;
        EnterGuard& operator=(const EnterGuard&) = delete;

    private:
        Runtime* previous_;
    };
    EnterGuard enter() { return EnterGuard(this); }

    // Runs `job` on a blocking thread (started on demand up to the cap; beyond it, jobs wait).
    void spawn_blocking_detached(std::function<void()> job);

    // Runs `f` on a blocking thread; the coroutine resumes with its result (or its exception).
    template <class F, class R = std::invoke_result_t<F&>>
    Task<R> spawn_blocking(F f);

    // Runs `task` to completion, polling it on the calling thread, and returns its result; a
    // panic inside it is thrown again here. Tasks it spawns on the runtime run on the workers.
    // Called on a worker of a runtime, use block_in_place around it.
    template <class T>
    T block_on(Task<T> task);

    std::size_t blocking_threads() const;  // live threads of the blocking pool

private:
    friend void detail::drive_current_thread_until(Runtime&, const bool&);
    void worker_main();
    void blocking_main();

    RuntimeConfig config_;
    boost::asio::io_context ctx_;
    std::optional<boost::asio::executor_work_guard<boost::asio::io_context::executor_type>> work_;
    std::vector<std::thread> workers_;

    mutable std::mutex pool_mutex_;
    std::condition_variable pool_cv_;
    std::condition_variable pool_gone_cv_;
    std::deque<std::function<void()>> pool_jobs_;
    std::size_t pool_threads_ = 0;
    std::size_t pool_idle_ = 0;
    bool stopping_ = false;
    std::mutex driving_mutex_;  // one driver of a current-thread runtime at a time
};

// Runs `f` on the calling thread while it may block for long. On a worker of a multi-thread
// runtime the worker's scheduling role passes to a blocking-pool thread for the duration, and
// the thread leaves the runtime's execution; elsewhere `f` simply runs. Inside a current-thread
// runtime it panics.
template <class F>
decltype(auto) block_in_place(F&& f);

namespace detail {
// RAII part of block_in_place: lends the role on construction, takes it back on destruction.
class BlockInPlace {
public:
    BlockInPlace();
    ~BlockInPlace();
    BlockInPlace(const BlockInPlace&) = delete;
    BlockInPlace& operator=(const BlockInPlace&) = delete;

private:
    Runtime* worker_of_ = nullptr;
    std::shared_ptr<struct LentRole> lent_;
};
}  // namespace detail

template <class F>
decltype(auto) block_in_place(F&& f) {
    detail::BlockInPlace guard;
    return std::forward<F>(f)();
}

template <class T>
T Runtime::block_on(Task<T> task) {
    using Value = std::conditional_t<std::is_void_v<T>, std::monostate, T>;
    std::optional<Value> result;
    std::exception_ptr error;
    bool done = false;
    auto on_done = [&](std::exception_ptr e, auto... v) {
        error = e;
        if (!e) {
            if constexpr (std::is_void_v<T>) result.emplace();
            else result.emplace(std::move(v)...);
        }
        done = true;
    };
    EnterGuard entered(this);
    if (config_.flavor == RuntimeFlavor::CurrentThread) {
        boost::asio::co_spawn(ctx_, std::move(task), on_done);
        detail::drive_current_thread_until(*this, done);
    } else {
        // A private context keeps the coroutine on this thread; what it spawns on the runtime
        // goes to the workers.
        boost::asio::io_context local(1);
        boost::asio::co_spawn(local, std::move(task), on_done);
        while (!done) local.run_one();
    }
    if (error) std::rethrow_exception(error);
    if constexpr (!std::is_void_v<T>) return std::move(*result);
}

template <class F, class R>
Task<R> Runtime::spawn_blocking(F f) {
    using Value = std::conditional_t<std::is_void_v<R>, std::monostate, R>;
    auto [tx, rx] = oneshot<std::pair<std::optional<Value>, std::exception_ptr>>();
    spawn_blocking_detached([f = std::move(f), tx = std::make_shared<decltype(tx)>(std::move(tx))]() mutable {
        std::pair<std::optional<Value>, std::exception_ptr> out;
        try {
            if constexpr (std::is_void_v<R>) { f(); out.first.emplace(); }
            else out.first.emplace(f());
        } catch (const std::exception&) {
            out.second = std::current_exception();
        }
        QEL_RETHROW_FORCED_UNWIND
        catch (...) {
            out.second = std::current_exception();
        }
        (void)std::move(*tx).send(std::move(out));
    });
    auto got = co_await rx.recv();
    if (!got) panic("blocking task was dropped before it finished");
    if (got->second) std::rethrow_exception(got->second);
    if constexpr (!std::is_void_v<R>) co_return std::move(*got->first);
}

}  // namespace qel::kit
