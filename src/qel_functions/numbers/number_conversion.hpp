#pragma once
// Converting a value of any kind to an integer or a float: the dynamic methods of `to_int` and
// `to_float64`, which calling the named types `Int` and `Float` uses. Texts are read strictly (no
// trimming, no underscores); a value that cannot be converted panics with the operation's message.
#include <optional>
#include <string_view>

#include "layout_types/any0.hpp"

namespace qel::qel_functions::numbers {

// An Int unchanged (same width); a float within its tolerance of an integer (1e-10 for Float64,
// 1e-6 for Float32) as that Int64, saturated; integer text as an Int64.
layout_types::Int_ to_int(const layout_types::Any0_& x);
// A float unchanged (a Float32 stays one); an Int or floating-point text as a Float64.
layout_types::Float_ to_float64(const layout_types::Any0_& x);

// The strict text readers: an optional sign and digits within the signed 64-bit range; a decimal
// number with an optional exponent, or inf, infinity or nan in any letter case.
std::optional<std::int64_t> read_integer_text(std::string_view text);
std::optional<double> read_float_text(std::string_view text);

}  // namespace qel::qel_functions::numbers
