#pragma once
// The composers FX.Race, FX.Parallel and FX.Sequential, and FX.Sleep. Race and Parallel run each
// inner effect on a composer thread (composer_threads.hpp); Sequential runs them one after
// another on the calling thread. An inner effect's error value is a result like any other.
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "layout_types/any0.hpp"

namespace qel::fx::effect_composers {

using FxList = std::vector<layout_types::FXInstance_>;

// The FX instances of a composer's "fx" array in order, or the message for the first element
// that is none: "fx array element <i> must be an FX instance", the parallel form adding ", got "
// and the printed primary type of the element.
std::expected<FxList, std::string> collect_fx_list_for_race(const layout_types::Array_& fx);
std::expected<FxList, std::string> collect_fx_list_for_parallel(const layout_types::Array_& fx);

layout_types::Any0_ race_handler(const layout_types::Entity_& entity);
layout_types::Any0_ parallel_handler(const layout_types::Entity_& entity);
layout_types::Any0_ sequential_handler(const layout_types::Entity_& entity);
layout_types::Any0_ sleep_handler(const layout_types::Entity_& entity);

// The pause of a sleep of `seconds`: whole seconds and nanoseconds, rounded to the nearest
// nanosecond with ties to even; none for NaN, infinity and 2^64 seconds or more. `seconds` is
// not negative.
struct SleepSpan {
    std::uint64_t seconds;
    std::uint32_t nanoseconds;
    bool operator==(const SleepSpan&) const = default;
};
std::optional<SleepSpan> sleep_span(double seconds);

}  // namespace qel::fx::effect_composers
