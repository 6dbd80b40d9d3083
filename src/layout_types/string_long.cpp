#include "layout_types/string_long.hpp"

#include "layout_types/length_prefixed.hpp"
#include "union_types/type_string_pretty.hpp"
#include "various/utf8.hpp"

namespace qel::layout_types {

std::vector<std::uint8_t> encode_string_long(std::string_view text) {
    return encode_length_prefixed(19, 8, text_bytes(text));
}

std::string StringLong_::to_native() const { return various::utf8_lossy(as_str()); }

std::pair<std::string, bool> StringLong_::pretty_print(std::size_t indentation, bool) const {
    return union_types::string_pretty_print(to_native(), indentation);
}

StringLong_ StringLong_::new_(std::string_view text) { return at(place_length_prefixed(19, 8, text_bytes(text))); }

}  // namespace qel::layout_types
