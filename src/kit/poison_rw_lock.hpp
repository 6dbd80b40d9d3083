#pragma once
// A reader-writer lock that records poisoning: a write guard released while an exception unwinds
// marks the lock poisoned, and every later reader and writer is told so. Readers never poison
// it: they cannot have left the data half changed.
#include <atomic>
#include <exception>
#include <expected>
#include <mutex>
#include <shared_mutex>
#include <utility>

#include "kit/panic.hpp"

namespace qel::kit {

template <class T>
class PoisonRwLock;

template <class T>
class PoisonReadGuard {
public:
    PoisonReadGuard(PoisonReadGuard&&) noexcept = default;
    const T& operator*() const noexcept { return owner_->data_; }
    const T* operator->() const noexcept { return &owner_->data_; }

private:
    friend class PoisonRwLock<T>;
    explicit PoisonReadGuard(const PoisonRwLock<T>* owner) : owner_(owner), lock_(owner->mutex_) {}
    const PoisonRwLock<T>* owner_;
    std::shared_lock<std::shared_mutex> lock_;
};

template <class T>
class PoisonWriteGuard {
public:
    PoisonWriteGuard(PoisonWriteGuard&& o) noexcept
        : owner_(std::exchange(o.owner_, nullptr)), lock_(std::move(o.lock_)), uncaught_(o.uncaught_) {}
    PoisonWriteGuard(const PoisonWriteGuard&) = delete;
    PoisonWriteGuard& operator=(const PoisonWriteGuard&) = delete;
    ~PoisonWriteGuard() {
        if (owner_ && std::uncaught_exceptions() > uncaught_) owner_->poisoned_.store(true, std::memory_order_release);
    }
    T& operator*() const noexcept { return owner_->data_; }
    T* operator->() const noexcept { return &owner_->data_; }

private:
    friend class PoisonRwLock<T>;
    explicit PoisonWriteGuard(PoisonRwLock<T>* owner)
        : owner_(owner), lock_(owner->mutex_), uncaught_(std::uncaught_exceptions()) {}
    PoisonRwLock<T>* owner_;
    std::unique_lock<std::shared_mutex> lock_;
    int uncaught_;
};

// The error of a lock on a poisoned lock; the guard is still held and can be taken.
template <class G>
struct RwPoisonError {
    G guard;
    G into_inner() && { return std::move(guard); }
};

template <class T>
class PoisonRwLock {
public:
    PoisonRwLock() = default;
    explicit PoisonRwLock(T value) : data_(std::move(value)) {}
    PoisonRwLock(const PoisonRwLock&) = delete;
    PoisonRwLock& operator=(const PoisonRwLock&) = delete;

    std::expected<PoisonReadGuard<T>, RwPoisonError<PoisonReadGuard<T>>> read() const {
        PoisonReadGuard<T> g(this);
        if (is_poisoned()) return std::unexpected(RwPoisonError<PoisonReadGuard<T>>{std::move(g)});
        return g;
    }
    std::expected<PoisonWriteGuard<T>, RwPoisonError<PoisonWriteGuard<T>>> write() {
        PoisonWriteGuard<T> g(this);
        if (is_poisoned()) return std::unexpected(RwPoisonError<PoisonWriteGuard<T>>{std::move(g)});
        return g;
    }
    // Lock, panicking with the standard unwrap text when poisoned.
    PoisonReadGuard<T> read_or_panic() const {
        auto r = read();
        if (!r) panic_unwrap_err("PoisonError { .. }");
        return std::move(*r);
    }
    PoisonWriteGuard<T> write_or_panic() {
        auto r = write();
        if (!r) panic_unwrap_err("PoisonError { .. }");
        return std::move(*r);
    }
    bool is_poisoned() const noexcept { return poisoned_.load(std::memory_order_acquire); }
    void clear_poison() noexcept { poisoned_.store(false, std::memory_order_release); }

private:
    friend class PoisonReadGuard<T>;
    friend class PoisonWriteGuard<T>;
    mutable std::shared_mutex mutex_;
    std::atomic<bool> poisoned_{false};
    T data_{};
};

}  // namespace qel::kit
