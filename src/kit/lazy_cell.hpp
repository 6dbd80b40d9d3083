#pragma once
// Lazily created process-wide state. The first reader runs the initialiser; if it throws, the
// cell stays failed and every later read fails again, as a poisoned once-guard does.
#include <atomic>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "kit/panic.hpp"

namespace qel::kit {

template <class T>
class LazyCell {
public:
    LazyCell() = default;
    LazyCell(const LazyCell&) = delete;
    LazyCell& operator=(const LazyCell&) = delete;

    template <class Init>
    T& get_or_init(Init&& init) {
        if (state_.load(std::memory_order_acquire) == kReady) return *value_;
        std::lock_guard lock(mutex_);
        switch (state_.load(std::memory_order_relaxed)) {
        case kReady: return *value_;
        case kFailed: panic("Once instance has previously been poisoned");
        default: break;
        }
        try {
            value_.emplace(std::forward<Init>(init)());
        } catch (...) {
            state_.store(kFailed, std::memory_order_release);
            throw;
        }
        state_.store(kReady, std::memory_order_release);
        return *value_;
    }

    // The value if it was created; never runs the initialiser.
    T* get() noexcept {
        return state_.load(std::memory_order_acquire) == kReady ? &*value_ : nullptr;
    }
    bool is_failed() const noexcept { return state_.load(std::memory_order_acquire) == kFailed; }

private:
    static constexpr int kEmpty = 0, kReady = 1, kFailed = 2;
    std::atomic<int> state_{kEmpty};
    std::mutex mutex_;
    std::optional<T> value_;
};

}  // namespace qel::kit
