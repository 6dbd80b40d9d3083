#pragma once
// A bounded multi-producer, single-consumer channel. A place is held from the moment a sender
// reserves it (try_reserve, or send while it waits) until the receiver takes the value out.
// try_send never waits, and tells "no available capacity" from "channel closed".
#include <cstddef>
#include <deque>
#include <expected>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>

#include "kit/async/oneshot.hpp"
#include "kit/async/task.hpp"
#include "kit/panic.hpp"

namespace qel::kit {

enum class TrySendErrorKind { Full, Closed };

// The text of a try_send/try_reserve failure.
constexpr std::string_view try_send_error_text(TrySendErrorKind k) {
    return k == TrySendErrorKind::Full ? "no available capacity" : "channel closed";
}

template <class T>
struct TrySendError {
    TrySendErrorKind kind;
    T value;  // handed back
};

template <class T>
struct SendError {  // the receiver has gone; the value is handed back
    T value;
};

namespace detail {
template <class T>
struct ChannelState : WaitSet {
    explicit ChannelState(std::size_t cap) : capacity(cap) {}
    std::deque<T> buffer;
    std::size_t capacity;
    std::size_t reserved = 0;  // places held by permits not yet used
    std::size_t senders = 1;
    bool receiver_open = true;

    bool has_room() const { return buffer.size() + reserved < capacity; }
};
}  // namespace detail

template <class T>
class Permit;

template <class T>
class Sender {
public:
    explicit Sender(std::shared_ptr<detail::ChannelState<T>> s) : s_(std::move(s)) {}
    Sender(const Sender& o) : s_(o.s_) {
        std::lock_guard lock(s_->mutex);
        ++s_->senders;
    }
    Sender(Sender&&) noexcept = default;
    Sender& operator=(Sender o) noexcept {
        std::swap(s_, o.s_);
        return *this;
    }
    ~Sender() {
        if (!s_) return;
        std::lock_guard lock(s_->mutex);
        if (--s_->senders == 0) s_->notify_all_locked();
    }

    // Waits for a free place; fails (handing the value back) when the receiver has gone.
    Task<std::expected<void, SendError<T>>> send(T value) const { return send_impl(s_, std::move(value)); }

    std::expected<void, TrySendError<T>> try_send(T value) const {
        std::lock_guard lock(s_->mutex);
        if (!s_->receiver_open) return std::unexpected(TrySendError<T>{TrySendErrorKind::Closed, std::move(value)});
        if (!s_->has_room()) return std::unexpected(TrySendError<T>{TrySendErrorKind::Full, std::move(value)});
        s_->buffer.push_back(std::move(value));
        s_->notify_all_locked();
        return {};
    }

    // Takes one place without waiting; the permit's send cannot fail.
    std::expected<Permit<T>, TrySendErrorKind> try_reserve() const {
        std::lock_guard lock(s_->mutex);
        if (!s_->receiver_open) return std::unexpected(TrySendErrorKind::Closed);
        if (!s_->has_room()) return std::unexpected(TrySendErrorKind::Full);
        ++s_->reserved;
        return Permit<T>(s_);
    }

    // Blocks the calling thread (outside the runtime) until there is room.
    std::expected<void, SendError<T>> blocking_send(T value) const {
        std::unique_lock lock(s_->mutex);
        auto* s = s_.get();
        s->wait_blocking(lock, [s] { return !s->receiver_open || s->has_room(); });
        if (!s->receiver_open) return std::unexpected(SendError<T>{std::move(value)});
        s->buffer.push_back(std::move(value));
        s->notify_all_locked();
        return {};
    }

    bool is_closed() const {
        std::lock_guard lock(s_->mutex);
        return !s_->receiver_open;
    }
    std::size_t capacity() const {  // free places now
        std::lock_guard lock(s_->mutex);
        return s_->capacity - s_->buffer.size() - s_->reserved;
    }
    std::size_t max_capacity() const { return s_->capacity; }

private:
    static Task<std::expected<void, SendError<T>>> send_impl(std::shared_ptr<detail::ChannelState<T>> s, T value) {
        auto* raw = s.get();
        for (;;) {
            co_await detail::WaitSet::wait(s, [raw] { return !raw->receiver_open || raw->has_room(); });
            std::lock_guard lock(raw->mutex);
            if (!raw->receiver_open) co_return std::unexpected(SendError<T>{std::move(value)});
            if (!raw->has_room()) continue;  // another sender took the place first
            raw->buffer.push_back(std::move(value));
            raw->notify_all_locked();
            break;
        }
        co_return std::expected<void, SendError<T>>{};
    }
    std::shared_ptr<detail::ChannelState<T>> s_;
};

template <class T>
class Permit {
public:
    Permit(Permit&& o) noexcept : s_(std::move(o.s_)) {}
    Permit& operator=(Permit&&) = delete;
    ~Permit() {
        if (!s_) return;
        std::lock_guard lock(s_->mutex);
        --s_->reserved;
        s_->notify_all_locked();
    }
    // Puts the value into the reserved place (dropped if the receiver has gone meanwhile).
    void send(T value) && {
        auto s = std::move(s_);
        std::lock_guard lock(s->mutex);
        --s->reserved;
        if (s->receiver_open) s->buffer.push_back(std::move(value));
        s->notify_all_locked();
    }

private:
    friend class Sender<T>;
    explicit Permit(std::shared_ptr<detail::ChannelState<T>> s) : s_(std::move(s)) {}
    std::shared_ptr<detail::ChannelState<T>> s_;
};

template <class T>
class Receiver {
public:
    explicit Receiver(std::shared_ptr<detail::ChannelState<T>> s) : s_(std::move(s)) {}
    Receiver(Receiver&&) noexcept = default;
    Receiver& operator=(Receiver&&) = delete;
    ~Receiver() {
        if (!s_) return;
        std::lock_guard lock(s_->mutex);
        s_->receiver_open = false;
        s_->buffer.clear();
        s_->notify_all_locked();
    }

    // The next value; nullopt once every sender has gone (or the channel was closed) and the
    // buffer is empty.
    Task<std::optional<T>> recv() { return recv_impl(s_); }

    std::expected<T, TryRecvError> try_recv() {
        std::lock_guard lock(s_->mutex);
        if (!s_->buffer.empty()) return pop(*s_);
        return std::unexpected(done(*s_) ? TryRecvError::Closed : TryRecvError::Empty);
    }

    // For threads outside the runtime.
    std::optional<T> blocking_recv() {
        std::unique_lock lock(s_->mutex);
        auto* s = s_.get();
        s->wait_blocking(lock, [s] { return !s->buffer.empty() || done(*s); });
        if (s->buffer.empty()) return std::nullopt;
        return pop(*s);
    }

    // Refuses further sends; values already in the buffer can still be received.
    void close() {
        std::lock_guard lock(s_->mutex);
        s_->receiver_open = false;
        s_->notify_all_locked();
    }

private:
    static bool done(const detail::ChannelState<T>& s) {
        return s.senders == 0 || (!s.receiver_open && s.reserved == 0);
    }
    static T pop(detail::ChannelState<T>& s) {
        T v = std::move(s.buffer.front());
        s.buffer.pop_front();
        s.notify_all_locked();  // a place came free
        return v;
    }
    static Task<std::optional<T>> recv_impl(std::shared_ptr<detail::ChannelState<T>> s) {
        auto* raw = s.get();
        co_await detail::WaitSet::wait(s, [raw] { return !raw->buffer.empty() || done(*raw); });
        std::lock_guard lock(raw->mutex);
        if (raw->buffer.empty()) co_return std::nullopt;
        co_return pop(*raw);
    }
    std::shared_ptr<detail::ChannelState<T>> s_;
};

// A channel with `capacity` places (at least 1).
template <class T>
std::pair<Sender<T>, Receiver<T>> channel(std::size_t capacity) {
    if (capacity == 0) panic("mpsc bounded channel requires buffer > 0");
    auto s = std::make_shared<detail::ChannelState<T>>(capacity);
    return {Sender<T>(s), Receiver<T>(s)};
}

}  // namespace qel::kit
