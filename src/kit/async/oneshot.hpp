#pragma once
// A one-shot channel: one value from one sender to one receiver. Either side notices when the
// other has gone (a dropped sender ends the receive with Closed; a dropped receiver makes send
// hand the value back).
#include <expected>
#include <memory>
#include <optional>
#include <utility>

#include "kit/async/task.hpp"

namespace qel::kit {

enum class RecvError { Closed };           // the sender went away without sending
enum class TryRecvError { Empty, Closed };

namespace detail {
template <class T>
struct OneShotState : WaitSet {
    std::optional<T> value;
    bool sender_alive = true;
    bool receiver_alive = true;
};
}  // namespace detail

template <class T>
class OneShotSender {
public:
    explicit OneShotSender(std::shared_ptr<detail::OneShotState<T>> s) : s_(std::move(s)) {}
    OneShotSender(OneShotSender&&) noexcept = default;
    OneShotSender& operator=(OneShotSender&& o) noexcept {
        if (this != &o) { release(); s_ = std::move(o.s_); }
        return *this;
    }
    ~OneShotSender() { release(); }

    // Sends the value; gives it back when the receiver has gone. Consumes the sender.
    std::expected<void, T> send(T value) && {
        auto s = std::move(s_);
        std::lock_guard lock(s->mutex);
        s->sender_alive = false;
        if (!s->receiver_alive) return std::unexpected(std::move(value));
        s->value.emplace(std::move(value));
        s->notify_all_locked();
        return {};
    }

    // True once the receiver has gone (dropped or closed).
    bool is_closed() const {
        std::lock_guard lock(s_->mutex);
        return !s_->receiver_alive;
    }

    // Completes when the receiver has gone.
    Task<void> closed() const {
        auto* s = s_.get();
        return detail::WaitSet::wait(s_, [s] { return !s->receiver_alive; });
    }

private:
    void release() {
        if (!s_) return;
        std::lock_guard lock(s_->mutex);
        s_->sender_alive = false;
        s_->notify_all_locked();
        s_.reset();
    }
    std::shared_ptr<detail::OneShotState<T>> s_;
};

template <class T>
class OneShotReceiver {
public:
    explicit OneShotReceiver(std::shared_ptr<detail::OneShotState<T>> s) : s_(std::move(s)) {}
    OneShotReceiver(OneShotReceiver&&) noexcept = default;
    OneShotReceiver& operator=(OneShotReceiver&& o) noexcept {
        if (this != &o) { close(); s_ = std::move(o.s_); }
        return *this;
    }
    ~OneShotReceiver() { close(); }

    // Waits for the value; Closed when the sender went away without one.
    Task<std::expected<T, RecvError>> recv() { return recv_impl(s_); }

    std::expected<T, TryRecvError> try_recv() {
        std::lock_guard lock(s_->mutex);
        return take_locked(*s_, TryRecvError::Empty, TryRecvError::Closed);
    }

    // For threads outside the runtime.
    std::expected<T, RecvError> blocking_recv() {
        std::unique_lock lock(s_->mutex);
        auto* s = s_.get();
        s->wait_blocking(lock, [s] { return s->value.has_value() || !s->sender_alive; });
        if (!s->value) return std::unexpected(RecvError::Closed);
        return take(*s);
    }

    // Refuses a later send; a value already sent stays receivable.
    void close() {
        if (!s_) return;
        std::lock_guard lock(s_->mutex);
        s_->receiver_alive = false;
        s_->notify_all_locked();
    }

private:
    static T take(detail::OneShotState<T>& s) {
        T v = std::move(*s.value);
        s.value.reset();
        return v;
    }
    template <class E>
    static std::expected<T, E> take_locked(detail::OneShotState<T>& s, E empty, E closed) {
        if (s.value) return take(s);
        return std::unexpected(s.sender_alive ? empty : closed);
    }
    static Task<std::expected<T, RecvError>> recv_impl(std::shared_ptr<detail::OneShotState<T>> s) {
        auto* raw = s.get();
        co_await detail::WaitSet::wait(s, [raw] { return raw->value.has_value() || !raw->sender_alive; });
        std::lock_guard lock(raw->mutex);
        if (!raw->value) co_return std::unexpected(RecvError::Closed);
        co_return take(*raw);
    }
    std::shared_ptr<detail::OneShotState<T>> s_;
};

template <class T>
std::pair<OneShotSender<T>, OneShotReceiver<T>> oneshot() {
    auto s = std::make_shared<detail::OneShotState<T>>();
    return {OneShotSender<T>(s), OneShotReceiver<T>(s)};
}

}  // namespace qel::kit
