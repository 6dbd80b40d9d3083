#pragma once
// Reading a log level out of any value: what the log effects accept in a "level" field and what
// a subscription reads off a record to decide whether to deliver it.
#include <optional>

#include "layout_types/any0.hpp"

namespace qel::fx::log_store {

// "trace", "debug", "info", "warn", "error" in any letter case give 0 to 4; any other text is
// read as a decimal number (no trimming); floats and integers are taken as they are. A level is
// finite and within 0 to 5 inclusive; anything else, and every other kind of value, is none.
std::optional<double> parse_log_level_value(const layout_types::Any0_& value);

}  // namespace qel::fx::log_store
