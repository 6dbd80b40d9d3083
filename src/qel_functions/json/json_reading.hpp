#pragma once
// JSON text to values. `parse_json` is the lenient reader the system's services call on bodies,
// frames and tool output; `parse_json_simd` is the strict reader (RFC 8259, one positioned message
// per refusal). Both map objects to dicts (repeated names kept, in text order), arrays to arrays,
// integers to Int64, other numbers to Float64, and write everything on the calling thread's shelf.
#include <cstddef>
#include <cstdint>
#include <vector>
#include <string_view>

#include "layout_types/any0.hpp"

namespace qel::qel_functions::json {

// Both readers recurse once per nested array or object; text nested deeper than this is refused
// ("JSON nesting too deep at byte N") rather than exhausting the thread's stack. Every value the
// system writes stops at 1,000 levels, so it always reads back.
inline constexpr std::size_t kMaxJsonDepth = 4096;

// Lenient reading; a refused text panics "Failed to parse JSON in 'parse_json': " and the
// debug-quoted report, a bad escape "Failed to unescape string: …".
layout_types::Any0_ parse_json(std::string_view text);

// Strict reading; a refused text panics "Failed to parse JSON in 'parse_json_simd': " and the
// debug-quoted message.
layout_types::Any0_ parse_json_simd(std::string_view text);

// Offsets of every byte below 0x20, '"' and '\\' in `text`, ascending.
void scan_json_hazards(std::string_view text, std::vector<std::uint64_t>& out);

}  // namespace qel::qel_functions::json
