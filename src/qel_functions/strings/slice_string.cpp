#include "qel_functions/strings/slice_string.hpp"

#include <algorithm>

#include "qel_functions/slice_positions.hpp"
#include "union_types/type_string.hpp"
#include "various/graphemes.hpp"

namespace qel::qel_functions::strings {

// The cluster boundaries are found by walking the text, never collected: memory grows with the
// slice taken, not with the text.
std::string_view slice_string(std::string_view text, std::int64_t start, std::int64_t end) {
    auto count = static_cast<std::int64_t>(various::grapheme_count(text));
    auto [from, to] = normalise_slice_range(count, start, end);
    auto span = various::grapheme_offsets(text, static_cast<std::size_t>(from), static_cast<std::size_t>(to));
    return text.substr(span->first, span->second - span->first);
}

std::string slice_string_stepped(std::string_view text, std::int64_t start, std::int64_t stop,
                                 std::int64_t step) {
    auto count = static_cast<std::int64_t>(various::grapheme_count(text));
    std::vector<std::int64_t> positions;
    for_each_slice_position(count, start, stop, step, [&](std::int64_t i) { positions.push_back(i); });
    if (positions.empty()) return {};
    // One forward walk notes the clusters taken, in text order; they are then written in the
    // slice's order.
    const bool backwards = positions.size() > 1 && positions[0] > positions[1];
    if (backwards) std::reverse(positions.begin(), positions.end());
    std::vector<std::string_view> taken;
    taken.reserve(positions.size());
    various::GraphemeBreaks breaks(text);
    std::size_t next = 0, index = 0, from = 0;
    while (next < positions.size()) {
        auto b = breaks.next();
        if (!b) break;
        if (static_cast<std::int64_t>(index) == positions[next]) {
            taken.push_back(text.substr(from, *b - from));
            ++next;
        }
        from = *b;
        ++index;
    }
    if (backwards) std::reverse(taken.begin(), taken.end());
    std::string out;
    for (std::string_view cluster : taken) out.append(cluster);
    return out;
}

std::vector<std::uint8_t> slice_string_encoded(std::string_view text, std::int64_t start,
                                               std::int64_t stop, std::int64_t step) {
    if (step == 1) return union_types::encode_string(slice_string(text, start, stop));
    return union_types::encode_string(slice_string_stepped(text, start, stop, step));
}

}  // namespace qel::qel_functions::strings
