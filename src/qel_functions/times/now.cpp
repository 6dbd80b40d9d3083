// now: the wall clock as a time value, through the same conversion as every Unix time.
#include <chrono>

#include "fx/codebase_manager/compiled_method.hpp"
#include "qel_functions/times/unix_time_to_time.hpp"

QEL_COMPILED_METHOD(now, 4bbfdddcdd0e5d96cdd2, e9fc1e234cfefd5470f4, Time_, (Nil_, data_flow_arg)) {
    const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
    const auto whole = std::chrono::duration_cast<std::chrono::seconds>(since_epoch);
    const auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(since_epoch - whole);
    const double seconds = static_cast<double>(whole.count()) + static_cast<double>(nanos.count()) / 1e9;
    return qel::layout_types::Time_::from_ticks(qel::qel_functions::times::unix_seconds_to_ticks(seconds));
}
