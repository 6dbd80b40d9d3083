#pragma once
// Turning a byte string that holds one encoded value into a value handle.
#include <cstdint>
#include <expected>
#include <optional>
#include <string>

#include "layout_types/any0.hpp"

namespace qel::various {

// The layout decoder for bytes the system stored itself (databases, services, Python's
// `bytes_to_qel_value_`): reads the header, checks that the value's declared size fits the
// input, and builds the handle; layouts held elsewhere get a copy of the whole input on the
// calling thread's shelf (bytes after the value are copied along and ignored).
std::expected<layout_types::Any0_, std::string> decode_qel_value_layout(layout_types::ValueBytes input);
// The same checks and refusals, with the handle pointing into `input` itself: for a caller that
// copies the value elsewhere at once (a Python value object takes a block of its own), so the
// shelf copy would only be made to be copied again.
std::expected<layout_types::Any0_, std::string> decode_qel_value_layout_in_place(layout_types::ValueBytes input);

}  // namespace qel::various

namespace qel::various {

// The caller's limits for bytes that come from a peer.
struct BinaryDecodeLimits {
    std::size_t max_bytes;
    std::size_t max_depth;   // the outermost value is at level 0
    std::size_t max_values;  // the outermost value and every nested one
};

// Why bytes from a peer were refused.
struct QelBinaryDecodeError {
    enum class Kind : std::uint8_t {
        EmptyInput, RecordTooLarge, UnknownHeader, UnsupportedLayout, Truncated, InvalidLength,
        InvalidUtf8, InvalidBoolean, InvalidDictionaryPairing, NestingLimitExceeded,
        ValueLimitExceeded, TrailingBytes, StoredElsewhere, LegacyLayoutError, NonCanonicalEncoding,
    };
    Kind kind;
    std::string_view context;            // Truncated, InvalidLength
    std::uint64_t a = 0, b = 0;          // the variant's numbers, in field order
    std::optional<std::uint8_t> second;  // UnknownHeader, UnsupportedLayout
    std::string text;                    // LegacyLayoutError

    // The structural text form, e.g. `Truncated { context: "two-byte header", needed: 2, available: 1 }`.
    std::string to_string() const;
    bool operator==(const QelBinaryDecodeError&) const = default;
};

// Validates the whole value against the encoding and the limits without reading outside the
// input, then decodes it; the result re-encodes to exactly the input and does not refer to it.
std::expected<layout_types::Any0_, QelBinaryDecodeError> bytes_to_qel_value_nested_checked(
    layout_types::ValueBytes input, const BinaryDecodeLimits& limits);

// The validation alone: the number of bytes the value at the start of `input` occupies.
std::expected<std::size_t, QelBinaryDecodeError> validate_qel_value(layout_types::ValueBytes input,
                                                                    const BinaryDecodeLimits& limits);

}  // namespace qel::various
