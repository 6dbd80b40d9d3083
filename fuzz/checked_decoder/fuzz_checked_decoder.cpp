// Fuzz target of the checked decoder: any byte string either is refused with a decode error or
// becomes a value that re-encodes to exactly those bytes and does not point into them. A panic,
// a read outside the input or a sanitizer report is a failure.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "checked_decoder/fuzz_shelf.hpp"
#include "various/bytes_to_qel_value.hpp"

using namespace qel::various;

namespace {

// The limits the peer messaging layer passes.
const BinaryDecodeLimits kPeerLimits{64u << 20, 64, 100000};

void require(bool ok) {
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    qel::layout_types::ValueBytes input(data, size);
    auto measured = validate_qel_value(input, kPeerLimits);
    if (measured) require(*measured > 0 && *measured <= size);

    auto value = bytes_to_qel_value_nested_checked(input, kPeerLimits);
    if (value) {
        require(measured && *measured == size);
        qel::layout_types::ValueBytes back = value->to_bytes();
        require(back.size() == size && std::memcmp(back.data(), data, size) == 0);
        if (auto p = value->ptr_to_data()) require(*p < data || *p >= data + size);
    } else {
        (void)value.error().to_string();
    }
    // The walk vouches for some inputs so that the layout decoder's nested check is not run on
    // them again: the answer must be the one of both steps in turn.
    if (measured && *measured == size) {
        auto layout = decode_qel_value_layout(input);
        if (value) {
            require(layout.has_value());
        } else if (value.error().kind == QelBinaryDecodeError::Kind::LegacyLayoutError) {
            require(!layout && layout.error() == value.error().text);
        }
    }
    fuzz_shelf_release();
    return 0;
}
