#include "layout_types/bytes_short.hpp"

#include "kit/panic.hpp"
#include "layout_types/length_prefixed.hpp"
#include "union_types/type_bytes.hpp"

namespace qel::layout_types {

std::expected<std::vector<std::uint8_t>, std::string> encode_bytes_short(ValueBytes data) {
    if (data.size() > 255) return std::unexpected(std::string(kBytesShortTooLong));
    return encode_length_prefixed(20, 1, data);
}

std::pair<std::string, bool> BytesShort_::pretty_print(std::size_t, bool) const {
    // Only a value of this layout may reach here; another header is a broken invariant.
    if (ptr()[0] != 20)
        panic("BytesShort_::pretty_print: header code " + std::to_string(ptr()[0]) + " is not 20");
    return {union_types::format_bytes_literal(data_as_bytes()), false};
}

std::expected<BytesShort_, std::string> BytesShort_::new_(ValueBytes data) {
    if (data.size() > 255) return std::unexpected(std::string(kBytesShortTooLong));
    return at(place_length_prefixed(20, 1, data));
}

}  // namespace qel::layout_types
