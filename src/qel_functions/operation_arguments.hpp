#pragma once
// How operations read their integer arguments and shape their sequence results, shared so
// that every operation refuses the same numbers and picks the same layouts.
#include <cstdint>
#include <string_view>

#include "layout_types/any0.hpp"

namespace qel::qel_functions {

// A count, position, index or step: any integer width read as a signed 64-bit integer; a
// UInt64 above the signed range or an Int128 outside it fails the call.
std::int64_t signed_64(const layout_types::Int_& n);
// A raw address or size: any integer width read as an unsigned 64-bit integer; a negative
// value or an Int128 beyond 2^64 - 1 fails the call.
std::uint64_t unsigned_64(const layout_types::Int_& n);

// A byte string that positional operations give back: the short form under 256 bytes, else
// the long form (never the medium one), on the calling thread's shelf.
layout_types::Bytes_ bytes_short_or_long(layout_types::ValueBytes data);
// A one-byte-length byte string (up to 255 bytes) on the shelf.
layout_types::BytesShort_ bytes_short(layout_types::ValueBytes data);

// A float as a signed 64-bit integer, saturating: NaN gives 0, values beyond the range its
// minimum or maximum.
std::int64_t saturating_i64(double x) noexcept;

// The number of code points of a well-formed UTF-8 text.
std::size_t code_point_count(std::string_view text) noexcept;

}  // namespace qel::qel_functions
