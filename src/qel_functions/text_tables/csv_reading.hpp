#pragma once
// Comma-separated text and event-stream text to values, for callers inside the system.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "layout_types/any0.hpp"
#include "layout_types/layout_handles_generated.hpp"

namespace qel::qel_functions::text_tables {

// Each line an array of typed cells; quotes do not join lines here.
layout_types::Any0_ parse_csv_rows(std::string_view content, bool include_first_row);
// Records (quotes may join lines) as dicts keyed by `headers`.
layout_types::Any0_ parse_csv_with_headers(std::string_view s, const std::vector<std::string>& headers);
layout_types::Any0_ parse_csv_with_header_array(std::string_view s, const layout_types::Array_& headers);
// With no `headers` the first record names the columns unless one of its cells reads as a
// boolean or a number.
layout_types::Any0_ parse_csv(std::string_view s, std::optional<bool> headers);

// Complete event-stream text as event dicts ("event", "data", "id", "retry").
layout_types::Any0_ parse_sse_events(std::string_view text);

}  // namespace qel::qel_functions::text_tables
