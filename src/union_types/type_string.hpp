#pragma once
// The string union `String_`: the narrowest layout for a text, and the text operations of the
// three string layouts (counting, indexing and containment by the rules of the value classes).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "layout_types/layout_handles_generated.hpp"

namespace qel::union_types {

using layout_types::String_;

// A string value of an owned text, on the calling thread's shelf in the narrowest layout.
String_ to_String(std::string text);

// The encoding in the narrowest layout: short under 256 bytes, long over 65,535, else medium.
std::vector<std::uint8_t> encode_string(std::string_view text);

// The short encoding of a copy of the text when the whole value (header, length field and
// text) is under 256 bytes; none otherwise, even for a short string of 254 or 255 bytes.
std::optional<std::vector<std::uint8_t>> to_string_short_encoding(const String_& s);

inline constexpr std::string_view kStringIndexOutOfRange = "string index out of range";

// The extended grapheme cluster at an index, a negative index counting from the end; none
// outside the text.
std::optional<std::string_view> string_cluster_at(std::string_view text, std::int64_t index);

// Whether the needle's UTF-8 bytes occur contiguously in the text (the empty needle always does).
bool string_contains(std::string_view text, std::string_view needle) noexcept;

}  // namespace qel::union_types

// Formatting a string writes its text exactly as stored: no quotes, no escapes, and no width,
// fill or alignment taken from the request.
template <>
struct fmt::formatter<qel::layout_types::String_> {
    constexpr auto parse(fmt::format_parse_context& ctx) {
        auto it = ctx.begin();
        while (it != ctx.end() && *it != '}') ++it;
        return it;
    }
    template <class Context>
    auto format(const qel::layout_types::String_& s, Context& ctx) const {
        std::string_view text = s.as_str();
        return std::copy(text.begin(), text.end(), ctx.out());
    }
};
