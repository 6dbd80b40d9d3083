#include "fx/runtime/graceful_shutdown.hpp"

#include <array>
#include <chrono>
#include <mutex>
#include <thread>

namespace qel::fx::runtime {
namespace {

struct Slots {
    std::mutex mutex;
    std::array<std::function<void()>, static_cast<int>(ShutdownStep::Count)> steps;
};

Slots& slots() {
    static Slots s;
    return s;
}

}  // namespace

void set_shutdown_step(ShutdownStep slot, std::function<void()> step) {
    std::lock_guard lock(slots().mutex);
    slots().steps[static_cast<int>(slot)] = std::move(step);
}

void run_graceful_shutdown() {
    decltype(Slots::steps) steps;
    {
        std::lock_guard lock(slots().mutex);
        steps = slots().steps;
    }
    for (auto& step : steps)
        if (step) step();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
}

}  // namespace qel::fx::runtime
