#include "union_types/type_bytes.hpp"

#include <cstring>

#include "kit/panic.hpp"
#include "layout_types/bytes_long.hpp"
#include "layout_types/bytes_medium.hpp"
#include "layout_types/bytes_short.hpp"

namespace qel::layout_types {

ValueBytes Bytes_::data_as_bytes() const noexcept {
    const std::uint8_t* p;
    std::memcpy(&p, payload.data() + 1, sizeof p);
    switch (which()) {
    case BytesMember::BytesShort: return BytesShort_::at(p).data_as_bytes();
    case BytesMember::BytesMedium: return BytesMedium_::at(p).data_as_bytes();
    case BytesMember::BytesLong: break;
    }
    return BytesLong_::at(p).data_as_bytes();
}

std::pair<std::string, bool> Bytes_::pretty_print(std::size_t indentation, bool force_multiline) const {
    const std::uint8_t* p;
    std::memcpy(&p, payload.data() + 1, sizeof p);
    switch (which()) {
    case BytesMember::BytesShort: return BytesShort_::at(p).pretty_print(indentation, force_multiline);
    case BytesMember::BytesMedium: return BytesMedium_::at(p).pretty_print(indentation, force_multiline);
    case BytesMember::BytesLong: break;
    }
    return BytesLong_::at(p).pretty_print(indentation, force_multiline);
}

}  // namespace qel::layout_types

namespace qel::union_types {

Bytes_ to_Bytes(ValueBytes data) {
    if (data.size() < 256) return Bytes_::from_layout_handle(0, layout_types::BytesShort_::new_(data)->bytes.data());
    if (data.size() > 65535) return Bytes_::from_layout_handle(2, layout_types::BytesLong_::new_(data).bytes.data());
    auto medium = layout_types::BytesMedium_::new_(data);
    if (!medium) panic(medium.error());
    return Bytes_::from_layout_handle(1, medium->bytes.data());
}

std::vector<std::uint8_t> encode_bytes(ValueBytes data) {
    if (data.size() < 256) return *layout_types::encode_bytes_short(data);
    if (data.size() > 65535) return layout_types::encode_bytes_long(data);
    auto medium = layout_types::encode_bytes_medium(data);
    if (!medium) panic(medium.error());
    return std::move(*medium);
}

std::vector<std::uint8_t> encode_bytes_short_or_long(ValueBytes data) {
    if (data.size() < 256) return *layout_types::encode_bytes_short(data);
    return layout_types::encode_bytes_long(data);
}

std::string format_bytes_literal(ValueBytes data) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out = "b'";
    out.reserve(data.size() + 3);
    for (std::uint8_t b : data) {
        if (b == '"' || b == '\'' || b == '\\') {
            out.push_back('\\');
            out.push_back(static_cast<char>(b));
        } else if (b < 0x20 || b > 0x7E) {
            out.append("\\x");
            out.push_back(kHex[b >> 4]);
            out.push_back(kHex[b & 0xF]);
        } else {
            out.push_back(static_cast<char>(b));
        }
    }
    out.push_back('\'');
    return out;
}

}  // namespace qel::union_types
