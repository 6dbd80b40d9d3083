#pragma once
// The string and byte-string branches of the evaluator's item access with an integer key.
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "layout_types/layout_handle.hpp"

namespace qel::qel_functions::evaluation {

// The code point (not the grapheme cluster) at an index of a text, a negative index counting
// from the end; none outside the text.
std::optional<std::string_view> string_code_point_at(std::string_view text, std::int64_t index);

// An index outside a byte string; the message names the byte string by its debug form.
struct NthOutOfBounds {
    std::int64_t index;
    std::size_t length;

    std::string message(std::string_view bytes_debug) const;
};

// The byte at an index, a negative index counting from the end.
std::expected<std::uint8_t, NthOutOfBounds> bytes_nth(layout_types::ValueBytes data, std::int64_t index);

}  // namespace qel::qel_functions::evaluation
