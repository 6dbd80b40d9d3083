#pragma once
// The coroutine type of the kit and the wait set under its channels, tokens and trackers
// (see kit/async/async.hpp for the rules of code that suspends).
//
// Values on a thread's shelf never cross a suspension point: a coroutine may resume on another
// worker thread after any co_await, where the handle would point into the wrong shelf (and the
// first thread may have moved its frontier back). Carry encoded bytes across a co_await instead.
#include <boost/asio/associated_cancellation_slot.hpp>
#include <boost/asio/associated_executor.hpp>
#include <boost/asio/async_result.hpp>
#include <boost/asio/awaitable.hpp>
#include <boost/asio/error.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/system_executor.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/append.hpp>
#include <condition_variable>
#include <functional>
#include <cstdint>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace qel::kit {

// A lazily started coroutine that yields a T. Awaiting it runs it on the awaiter's executor.
template <class T = void>
using Task = boost::asio::awaitable<T>;

// An initiation given to async_initiate with use_awaitable must capture only trivially
// destructible values (pointers, references): GCC 12 destroys that initiation object once more
// than it constructs it. Owned state stays in the awaiting coroutine's frame.

namespace detail {

// Waiters, asynchronous or blocked threads, for a condition over state guarded by `mutex`.
// Every change of that state calls notify_all_locked(); waiters then check their condition
// again, so wake-ups may be spurious but are never lost. An asynchronous wait honours the
// awaiter's cancellation slot (it then ends with operation_aborted, thrown by the awaitable).
class WaitSet : public std::enable_shared_from_this<WaitSet> {
public:
    // Resumes one waiter, on the waiter's own executor and never inline.
    using Completion = std::move_only_function<void(boost::system::error_code)>;

    std::mutex mutex;

    // Call with `mutex` held.
    void notify_all_locked() {
        cv_.notify_all();
        std::vector<Waiter> ready = std::move(waiters_);
        waiters_.clear();
        for (auto& w : ready) w.complete({});
    }

    template <class Pred>
    void wait_blocking(std::unique_lock<std::mutex>& lock, Pred pred) {
        cv_.wait(lock, pred);
    }

    // Suspends until pred() (checked under `mutex`) holds.
    template <class State, class Pred>
    static Task<void> wait(std::shared_ptr<State> self, Pred pred) {
        for (;;) {
            co_await boost::asio::async_initiate<const boost::asio::use_awaitable_t<>&,
                                                 void(boost::system::error_code)>(
                [set = static_cast<WaitSet*>(self.get()), &pred](auto handler) { set->start(std::move(handler), pred); },
                boost::asio::use_awaitable);
            std::lock_guard lock(self->mutex);
            if (pred()) co_return;
        }
    }

private:
    struct Waiter {
        std::uint64_t id;
        Completion complete;
    };

    template <class H>
    static Completion completion(H handler) {
        auto ex = boost::asio::get_associated_executor(handler, boost::asio::system_executor());
        return [ex, h = std::move(handler)](boost::system::error_code ec) mutable {
            boost::asio::post(ex, boost::asio::append(std::move(h), ec));
        };
    }

    template <class H, class Pred>
    void start(H handler, Pred& pred) {
        std::unique_lock lock(mutex);
        if (pred()) {
            lock.unlock();
            completion(std::move(handler))({});
            return;
        }
        std::uint64_t id = next_id_++;
        auto slot = boost::asio::get_associated_cancellation_slot(handler);
        if (slot.is_connected()) {
            slot.assign([weak = weak_from_this(), id](boost::asio::cancellation_type type) {
                if (type == boost::asio::cancellation_type::none) return;
                if (auto self = weak.lock()) self->cancel(id);
            });
        }
        waiters_.push_back({id, completion(std::move(handler))});
    }

    void cancel(std::uint64_t id) {
        Completion found;
        {
            std::lock_guard lock(mutex);
            for (auto it = waiters_.begin(); it != waiters_.end(); ++it) {
                if (it->id == id) {
                    found = std::move(it->complete);
                    waiters_.erase(it);
                    break;
                }
            }
        }
        if (found) found(boost::asio::error::operation_aborted);
    }

    std::condition_variable cv_;
    std::vector<Waiter> waiters_;
    std::uint64_t next_id_ = 1;
};

}  // namespace detail
}  // namespace qel::kit
