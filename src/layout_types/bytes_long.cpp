#include "layout_types/bytes_long.hpp"

#include "kit/panic.hpp"
#include "layout_types/length_prefixed.hpp"
#include "union_types/type_bytes.hpp"

namespace qel::layout_types {

std::vector<std::uint8_t> encode_bytes_long(ValueBytes data) { return encode_length_prefixed(22, 8, data); }

std::pair<std::string, bool> BytesLong_::pretty_print(std::size_t, bool) const {
    // Only a value of this layout may reach here; another header is a broken invariant.
    if (ptr()[0] != 22)
        panic("BytesLong_::pretty_print: header code " + std::to_string(ptr()[0]) + " is not 22");
    return {union_types::format_bytes_literal(data_as_bytes()), false};
}

BytesLong_ BytesLong_::new_(ValueBytes data) { return at(place_length_prefixed(22, 8, data)); }

}  // namespace qel::layout_types
