#pragma once
// Spawning tasks. A task's exception never ends the process: it is caught at the task's top,
// reported, and handed to whoever joins the task.
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <chrono>
#include <cstddef>
#include <expected>
#include <memory>
#include <string>
#include <type_traits>
#include <variant>

#include "kit/async/named_thread.hpp"
#include "kit/async/oneshot.hpp"
#include "kit/async/runtime.hpp"
#include "kit/async/task.hpp"
#include "kit/panic.hpp"

namespace qel::kit {

struct JoinError {
    enum class Kind { Panicked, Cancelled };
    Kind kind;
    std::string message;  // the panic text; empty when cancelled
};

template <class T>
using JoinResult = std::expected<std::conditional_t<std::is_void_v<T>, std::monostate, T>, JoinError>;

template <class T>
class JoinHandle {
public:
    explicit JoinHandle(OneShotReceiver<JoinResult<T>> rx) : rx_(std::move(rx)) {}
    // The task's result, or how it failed. A task destroyed unfinished (its runtime was torn
    // down) counts as cancelled.
    Task<JoinResult<T>> join() { return join_impl(std::move(rx_)); }
    // For threads outside the runtime (a worker would stall without block_in_place).
    JoinResult<T> blocking_join() {
        auto got = rx_.blocking_recv();
        if (!got) return std::unexpected(JoinError{JoinError::Kind::Cancelled, {}});
        return std::move(*got);
    }

private:
    static Task<JoinResult<T>> join_impl(OneShotReceiver<JoinResult<T>> rx) {
        auto got = co_await rx.recv();
        if (!got) co_return std::unexpected(JoinError{JoinError::Kind::Cancelled, {}});
        co_return std::move(*got);
    }
    OneShotReceiver<JoinResult<T>> rx_;
};

namespace detail {
// Turns the exception a task ended with into a JoinError, reporting a panic.
JoinError join_error_from(std::exception_ptr e);
}  // namespace detail

// Starts `task` on `ex`. Dropping the handle detaches the task.
template <class T>
JoinHandle<T> spawn(boost::asio::any_io_executor ex, Task<T> task) {
    auto [tx, rx] = oneshot<JoinResult<T>>();
    auto finish = [tx = std::make_shared<OneShotSender<JoinResult<T>>>(std::move(tx))](std::exception_ptr e,
                                                                                      auto... v) {
        if (e) {
            (void)std::move(*tx).send(std::unexpected(detail::join_error_from(e)));
        } else if constexpr (std::is_void_v<T>) {
            (void)std::move(*tx).send(std::monostate{});
        } else {
            (void)std::move(*tx).send(std::move(v)...);
        }
    };
    boost::asio::co_spawn(ex, std::move(task), std::move(finish));
    return JoinHandle<T>(std::move(rx));
}

// Starts `task` on the calling thread's current runtime; panics when there is none.
template <class T>
JoinHandle<T> spawn(Task<T> task) {
    Runtime* rt = Runtime::current();
    if (!rt) panic("there is no runtime running: spawn must be called on a runtime thread or inside block_on");
    return spawn(rt->executor(), std::move(task));
}

// Suspends the calling coroutine for `d`.
Task<void> sleep(std::chrono::steady_clock::duration d);

// Tracks a group of tasks: wait() completes once the tracker is closed and every task spawned
// through it has ended.
class TaskTracker {
public:
    TaskTracker() : s_(std::make_shared<State>()) {}

    template <class T>
    JoinHandle<T> spawn(boost::asio::any_io_executor ex, Task<T> task) {
        return kit::spawn(ex, tracked(std::move(task), Token(s_)));
    }
    template <class T>
    JoinHandle<T> spawn(Task<T> task) {
        return kit::spawn(tracked(std::move(task), Token(s_)));
    }

    void close();
    void reopen();
    bool is_closed() const;
    std::size_t len() const;  // tasks still running
    Task<void> wait() const;
    void wait_blocking() const;

private:
    struct State : detail::WaitSet {
        std::size_t live = 0;
        bool closed = false;
    };
    // One live task; ending it (however the task ends) wakes the waiters.
    class Token {
    public:
        explicit Token(std::shared_ptr<State> s);
        Token(Token&& o) noexcept : s_(std::move(o.s_)) {}
        ~Token();

    private:
        std::shared_ptr<State> s_;
    };
    template <class T>
    static Task<T> tracked(Task<T> task, Token token) {
        co_return co_await std::move(task);
    }
    std::shared_ptr<State> s_;
};

}  // namespace qel::kit
