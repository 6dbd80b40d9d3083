#include "qel_functions/strings/slice_string.hpp"

#include "qel_functions/slice_positions.hpp"
#include "union_types/type_string.hpp"
#include "various/graphemes.hpp"

namespace qel::qel_functions::strings {

std::string_view slice_string(std::string_view text, std::int64_t start, std::int64_t end) {
    std::vector<std::size_t> bounds = various::grapheme_boundaries(text);
    auto count = static_cast<std::int64_t>(bounds.size() - 1);
    auto [from, to] = normalise_slice_range(count, start, end);
    std::size_t b0 = bounds[static_cast<std::size_t>(from)];
    return text.substr(b0, bounds[static_cast<std::size_t>(to)] - b0);
}

std::string slice_string_stepped(std::string_view text, std::int64_t start, std::int64_t stop,
                                 std::int64_t step) {
    std::vector<std::size_t> bounds = various::grapheme_boundaries(text);
    auto count = static_cast<std::int64_t>(bounds.size() - 1);
    std::string out;
    for_each_slice_position(count, start, stop, step, [&](std::int64_t i) {
        auto k = static_cast<std::size_t>(i);
        out.append(text.substr(bounds[k], bounds[k + 1] - bounds[k]));
    });
    return out;
}

std::vector<std::uint8_t> slice_string_encoded(std::string_view text, std::int64_t start,
                                               std::int64_t stop, std::int64_t step) {
    if (step == 1) return union_types::encode_string(slice_string(text, start, stop));
    return union_types::encode_string(slice_string_stepped(text, start, stop, step));
}

}  // namespace qel::qel_functions::strings
