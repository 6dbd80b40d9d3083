#include "layout_types/bytes_medium.hpp"

#include "kit/panic.hpp"
#include "layout_types/length_prefixed.hpp"
#include "union_types/type_bytes.hpp"

namespace qel::layout_types {

std::expected<std::vector<std::uint8_t>, std::string> encode_bytes_medium(ValueBytes data) {
    if (data.size() > 65535) return std::unexpected(std::string(kBytesMediumTooLong));
    return encode_length_prefixed(21, 2, data);
}

std::pair<std::string, bool> BytesMedium_::pretty_print(std::size_t, bool) const {
    // Only a value of this layout may reach here; another header is a broken invariant.
    if (ptr()[0] != 21)
        panic("BytesMedium_::pretty_print: header code " + std::to_string(ptr()[0]) + " is not 21");
    return {union_types::format_bytes_literal(data_as_bytes()), false};
}

std::expected<BytesMedium_, std::string> BytesMedium_::new_(ValueBytes data) {
    if (data.size() > 65535) return std::unexpected(std::string(kBytesMediumTooLong));
    return at(place_length_prefixed(21, 2, data));
}

}  // namespace qel::layout_types
