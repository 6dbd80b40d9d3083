#include "qel_functions/evaluation/get_item.hpp"

#include <vector>

#include <fmt/format.h>

namespace qel::qel_functions::evaluation {

namespace {

bool is_continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

}  // namespace

std::optional<std::string_view> string_code_point_at(std::string_view text, std::int64_t index) {
    std::vector<std::size_t> starts;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (!is_continuation(text[i])) starts.push_back(i);
    auto count = static_cast<std::int64_t>(starts.size());
    if (index < 0) index += count;
    if (index < 0 || index >= count) return std::nullopt;
    auto k = static_cast<std::size_t>(index);
    std::size_t end = k + 1 < starts.size() ? starts[k + 1] : text.size();
    return text.substr(starts[k], end - starts[k]);
}

std::string NthOutOfBounds::message(std::string_view bytes_debug) const {
    if (index < 0)
        return fmt::format("index out of bounds in `nth` for Bytes: {} with negative index {}", bytes_debug, index);
    return fmt::format("index {} out of bounds in `nth` for Bytes: {} (has {} bytes)", index, bytes_debug, length);
}

std::expected<std::uint8_t, NthOutOfBounds> bytes_nth(layout_types::ValueBytes data, std::int64_t index) {
    auto n = static_cast<std::int64_t>(data.size());
    std::int64_t at = index < 0 ? index + n : index;
    if (at < 0 || at >= n) return std::unexpected(NthOutOfBounds{index, data.size()});
    return data[static_cast<std::size_t>(at)];
}

}  // namespace qel::qel_functions::evaluation
