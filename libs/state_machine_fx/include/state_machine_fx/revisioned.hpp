#pragma once
// A value with a revision that every `set` raises, even when the new value equals the old one:
// the runtimes look at the revision to see that a machine has published something.
#include <cstdint>
#include <utility>

namespace qel::state_machine_fx {

template <class T>
class Revisioned {
public:
    Revisioned() = default;
    explicit Revisioned(T value) : value_(std::move(value)) {}

    const T& value() const noexcept { return value_; }
    // Changing the items in place leaves the revision alone; only machines whose views compare
    // items report such a change.
    T& value_mut() noexcept { return value_; }
    std::uint64_t revision() const noexcept { return revision_; }

    // Raises the revision first, then replaces (and destroys) the old value.
    void set(T value) {
        ++revision_;
        value_ = std::move(value);
    }

private:
    T value_{};
    std::uint64_t revision_ = 0;
};

}  // namespace qel::state_machine_fx
