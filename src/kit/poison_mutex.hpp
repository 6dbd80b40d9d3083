#pragma once
// A mutex that records poisoning: a guard released while an exception unwinds marks the mutex
// poisoned, and later lockers are told so (they may still take the data, as `into_inner` allows).
#include <atomic>
#include <exception>
#include <expected>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "kit/panic.hpp"

namespace qel::kit {

template <class T>
class PoisonMutex;

template <class T>
class PoisonGuard {
public:
    PoisonGuard(PoisonGuard&& o) noexcept
        : owner_(std::exchange(o.owner_, nullptr)), lock_(std::move(o.lock_)),
          uncaught_(o.uncaught_) {}
    PoisonGuard(const PoisonGuard&) = delete;
    PoisonGuard& operator=(const PoisonGuard&) = delete;
    ~PoisonGuard() {
        if (owner_ && std::uncaught_exceptions() > uncaught_) owner_->poisoned_ = true;
    }
    T& operator*() const noexcept { return owner_->data_; }
    T* operator->() const noexcept { return &owner_->data_; }

private:
    friend class PoisonMutex<T>;
    explicit PoisonGuard(PoisonMutex<T>* owner)
        : owner_(owner), lock_(owner->mutex_), uncaught_(std::uncaught_exceptions()) {}
    PoisonGuard(PoisonMutex<T>* owner, std::unique_lock<std::mutex> held)
        : owner_(owner), lock_(std::move(held)), uncaught_(std::uncaught_exceptions()) {}
    PoisonMutex<T>* owner_;
    std::unique_lock<std::mutex> lock_;
    int uncaught_;
};

// What a lock attempt that does not wait found: the lock taken (`ok`), the lock held elsewhere
// (`busy`, no guard), or the lock taken on a poisoned mutex (`poisoned`; the data may still be
// read through the guard).
enum class TryLockState : std::uint8_t { ok = 0, busy = 1, poisoned = 2 };

template <class T>
struct TryLockResult {
    TryLockState state;
    std::optional<PoisonGuard<T>> guard;  // absent only when busy
};

// The error of a lock on a poisoned mutex; it still carries the guard.
template <class T>
struct PoisonError {
    PoisonGuard<T> guard;
    PoisonGuard<T> into_inner() && { return std::move(guard); }
};

template <class T>
class PoisonMutex {
public:
    PoisonMutex() = default;
    explicit PoisonMutex(T value) : data_(std::move(value)) {}

    std::expected<PoisonGuard<T>, PoisonError<T>> lock() {
        PoisonGuard<T> g(this);
        if (poisoned_) return std::unexpected(PoisonError<T>{std::move(g)});
        return g;
    }
    // Never waits: readers that must not stall behind a writer use this.
    TryLockResult<T> try_lock() {
        std::unique_lock<std::mutex> held(mutex_, std::try_to_lock);
        if (!held.owns_lock()) return {TryLockState::busy, std::nullopt};
        const TryLockState state = poisoned_ ? TryLockState::poisoned : TryLockState::ok;
        return {state, PoisonGuard<T>(this, std::move(held))};
    }
    // Locks, panicking with the standard unwrap text when poisoned.
    PoisonGuard<T> lock_or_panic() {
        auto r = lock();
        if (!r) panic_unwrap_err("PoisonError { .. }");
        return std::move(*r);
    }
    bool is_poisoned() const noexcept { return poisoned_; }
    void clear_poison() noexcept { poisoned_ = false; }

private:
    friend class PoisonGuard<T>;
    std::mutex mutex_;
    std::atomic<bool> poisoned_{false};
    T data_{};
};

}  // namespace qel::kit
