#include "union_types/type_string.hpp"

#include <cstring>

#include "kit/panic.hpp"
#include "layout_types/string_long.hpp"
#include "layout_types/string_medium.hpp"
#include "layout_types/string_short.hpp"
#include "union_types/type_string_pretty.hpp"
#include "various/graphemes.hpp"
#include "various/utf8.hpp"

namespace qel::layout_types {

namespace {

const std::uint8_t* member_address(const std::array<std::uint8_t, 9>& payload) noexcept {
    const std::uint8_t* p;
    std::memcpy(&p, payload.data() + 1, sizeof p);
    return p;
}

}  // namespace

std::string_view String_::as_str() const noexcept {
    const std::uint8_t* p = member_address(payload);
    switch (which()) {
    case StringMember::StringShort: return StringShort_::at(p).as_str();
    case StringMember::StringMedium: return StringMedium_::at(p).as_str();
    case StringMember::StringLong: break;
    }
    return StringLong_::at(p).as_str();
}

String_ String_::new_(std::string_view text) {
    if (text.size() < 256) return from_layout_handle(0, StringShort_::new_(text)->bytes.data());
    if (text.size() > 65535) return from_layout_handle(2, StringLong_::new_(text).bytes.data());
    auto medium = StringMedium_::new_(text);
    if (!medium) panic(medium.error());
    return from_layout_handle(1, medium->bytes.data());
}

std::optional<StringShort_> String_::to_StringShort() const {
    static constexpr std::size_t kHeaderAndLength[] = {2, 3, 9};
    std::string_view text = as_str();
    if (kHeaderAndLength[member] + text.size() >= 256) return std::nullopt;
    return *StringShort_::new_(text);
}

std::string String_::to_native() const { return various::utf8_lossy(as_str()); }

std::pair<std::string, bool> String_::pretty_print(std::size_t indentation, bool) const {
    return union_types::string_pretty_print(to_native(), indentation);
}

}  // namespace qel::layout_types

namespace qel::union_types {

String_ to_String(std::string text) { return String_::new_(text); }

std::vector<std::uint8_t> encode_string(std::string_view text) {
    if (text.size() < 256) return *layout_types::encode_string_short(text);
    if (text.size() > 65535) return layout_types::encode_string_long(text);
    auto medium = layout_types::encode_string_medium(text);
    if (!medium) panic(medium.error());
    return std::move(*medium);
}

std::optional<std::vector<std::uint8_t>> to_string_short_encoding(const String_& s) {
    static constexpr std::size_t kHeaderAndLength[] = {2, 3, 9};
    std::string_view text = s.as_str();
    if (kHeaderAndLength[s.member] + text.size() >= 256) return std::nullopt;
    return *layout_types::encode_string_short(text);
}

std::optional<std::string_view> string_cluster_at(std::string_view text, std::int64_t index) {
    // Walked, never collected: the memory stays the same however long the text is.
    if (index < 0) index += static_cast<std::int64_t>(various::grapheme_count(text));
    if (index < 0) return std::nullopt;
    const auto i = static_cast<std::size_t>(index);
    auto span = various::grapheme_offsets(text, i, i + 1);
    if (!span) return std::nullopt;
    return text.substr(span->first, span->second - span->first);
}

bool string_contains(std::string_view text, std::string_view needle) noexcept {
    return text.find(needle) != std::string_view::npos;
}

}  // namespace qel::union_types
