#include "layout_types/string_medium.hpp"

#include "layout_types/length_prefixed.hpp"
#include "union_types/type_string_pretty.hpp"
#include "various/utf8.hpp"

namespace qel::layout_types {

std::expected<std::vector<std::uint8_t>, std::string> encode_string_medium(std::string_view text) {
    if (text.size() > 65535) return std::unexpected(std::string(kStringMediumTooLong));
    return encode_length_prefixed(18, 2, text_bytes(text));
}

std::string StringMedium_::to_native() const { return various::utf8_lossy(as_str()); }

std::pair<std::string, bool> StringMedium_::pretty_print(std::size_t indentation, bool) const {
    return union_types::string_pretty_print(to_native(), indentation);
}

std::expected<StringMedium_, std::string> StringMedium_::new_(std::string_view text) {
    if (text.size() > 65535) return std::unexpected(std::string(kStringMediumTooLong));
    return at(place_length_prefixed(18, 2, text_bytes(text)));
}

}  // namespace qel::layout_types
