#pragma once
// Pieces both JSON readers share: value construction on the shelf, UTF-8 output and the framing
// of failures.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "layout_types/any0.hpp"
#include "kit/utf8.hpp"

namespace qel::qel_functions::json::detail {

layout_types::Any0_ nil_value();
layout_types::Any0_ bool_value(bool b);
layout_types::Any0_ int64_value(std::int64_t v);
layout_types::Any0_ float64_value(double v);
layout_types::Any0_ string_value(std::string_view text);
// Members are complete before the container is started: the builders write in place on the shelf.
layout_types::Any0_ build_array(const std::vector<layout_types::Any0_>& elements);
layout_types::Any0_ build_dict(const std::vector<std::pair<layout_types::Any0_, layout_types::Any0_>>& members);

using qel::kit::append_utf8;
int hex_digit(unsigned char c) noexcept;
bool is_json_space(unsigned char c) noexcept;
// Decimal text to binary64, correctly rounded; overflow gives an infinity, underflow a zero.
double decimal_to_double(std::string_view text);
// A signed 64-bit integer from digits with an optional '-'; none when out of range.
bool parse_i64(std::string_view text, std::int64_t& out) noexcept;

}  // namespace qel::qel_functions::json::detail
