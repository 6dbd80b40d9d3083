#include "qel_functions/operation_arguments.hpp"

#include <cmath>
#include <limits>

#include "kit/panic.hpp"
#include "union_types/type_bytes.hpp"

namespace qel::qel_functions {

using namespace layout_types;

std::int64_t signed_64(const Int_& n) {
    auto v = n.to_i64();
    if (!v) panic_unwrap_err("TryFromIntError(())");
    return *v;
}

std::uint64_t unsigned_64(const Int_& n) {
    auto v = n.to_u64();
    if (!v) panic_unwrap_err("TryFromIntError(())");
    return *v;
}

Bytes_ bytes_short_or_long(ValueBytes data) {
    const auto encoded = union_types::encode_bytes_short_or_long(data);
    return *qel_value_from_pointer_no_copy(copy_to_shelf(encoded)).narrow<Bytes_>();
}

BytesShort_ bytes_short(ValueBytes data) {
    if (data.size() > 255) panic("a short byte string holds at most 255 bytes");
    return *BytesShort_::new_(data);
}

std::int64_t saturating_i64(double x) noexcept {
    if (std::isnan(x)) return 0;
    if (x >= 9223372036854775808.0) return std::numeric_limits<std::int64_t>::max();
    if (x < -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(x);
}

std::size_t code_point_count(std::string_view text) noexcept {
    std::size_t n = 0;
    for (unsigned char c : text) n += (c & 0xC0) != 0x80;
    return n;
}

}  // namespace qel::qel_functions
