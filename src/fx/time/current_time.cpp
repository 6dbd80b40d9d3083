#include "fx/time/current_time.hpp"

#include <chrono>

#include "fx/effect_dispatch/handler_convention.hpp"
#include "qel_functions/times/unix_time_to_time.hpp"

namespace qel::fx::time {

layout_types::Any0_ current_time_handler(const layout_types::Entity_& entity) {
    const effect_dispatch::EffectRequest request(entity, "CurrentTime");
    if (auto unexpected = request.unexpected_field({})) return *unexpected;
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    if (since.count() < 0) return request.error("Failed to get current time");
    const auto secs = std::chrono::duration_cast<std::chrono::seconds>(since);
    const auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(since - secs);
    const double unix_seconds = static_cast<double>(secs.count()) + static_cast<double>(nanos.count()) * 1e-9;
    return layout_types::Any0_::from(
        layout_types::Time_::from_ticks(qel_functions::times::unix_seconds_to_ticks(unix_seconds)));
}

}  // namespace qel::fx::time
