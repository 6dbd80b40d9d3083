#pragma once
// Counts heap allocations made on this thread (the test binary replaces the global operator new).
#include <cstddef>

namespace qel::state_machine_fx::testing {

std::size_t allocations_on_this_thread() noexcept;

// Allocations made while `f` runs.
template <class F>
std::size_t allocations_during(F&& f) {
    std::size_t before = allocations_on_this_thread();
    f();
    return allocations_on_this_thread() - before;
}

}  // namespace qel::state_machine_fx::testing
