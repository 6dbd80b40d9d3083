#pragma once
// A mutex that records poisoning: a guard released while an exception unwinds marks the mutex
// poisoned, and later lockers are told so (they may still take the data, as `into_inner` allows).
#include <atomic>
#include <exception>
#include <expected>
#include <mutex>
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
    PoisonMutex<T>* owner_;
    std::unique_lock<std::mutex> lock_;
    int uncaught_;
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
