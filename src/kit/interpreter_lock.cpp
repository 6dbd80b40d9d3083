#include "kit/interpreter_lock.hpp"

#include <atomic>

namespace qel::kit {
namespace {
std::atomic<void* (*)()> g_release{nullptr};
std::atomic<void (*)(void*)> g_reacquire{nullptr};
}  // namespace

void install_interpreter_lock_hooks(InterpreterLockHooks hooks) noexcept {
    g_reacquire.store(hooks.reacquire, std::memory_order_release);
    g_release.store(hooks.release, std::memory_order_release);
}

InterpreterLockReleased::InterpreterLockReleased() noexcept : token_(nullptr) {
    if (auto release = g_release.load(std::memory_order_acquire)) token_ = release();
}

InterpreterLockReleased::~InterpreterLockReleased() {
    if (token_) g_reacquire.load(std::memory_order_acquire)(token_);
}

}  // namespace qel::kit
