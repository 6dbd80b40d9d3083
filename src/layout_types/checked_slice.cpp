#include "layout_types/checked_slice.hpp"

#include <cstdint>
#include <cstring>

namespace qel::layout_types {

namespace {

std::uint64_t read_le(const std::uint8_t* p, int width) noexcept {
    std::uint64_t v = 0;
    std::memcpy(&v, p, width);
    return v;
}

// What a count is when the array's own structure is broken: the walk that looks into the array
// next names that fault, so no refusal is made here.
constexpr std::uint64_t kUnknown = UINT64_MAX;

// Elements of a contiguous payload, counted up to four.
std::optional<std::uint64_t> contiguous_count(ValueBytes payload) {
    std::uint64_t count = 0;
    std::size_t pos = 0;
    while (pos < payload.size() && count < 4) {
        const std::uint8_t code = payload[pos];
        const std::size_t left = payload.size() - pos;
        if (code >= 1 && code <= 3) {
            std::uint64_t len = 1;
            if (code == 2) len = left >= 2 ? payload[pos + 1] : 0;
            if (code == 3) len = left >= 9 ? read_le(payload.data() + pos + 1, 8) : 0;
            if (len == 0 || len > left) return kUnknown;
            pos += len;
            continue;
        }
        auto size = checked_size_of_value(payload.subspan(pos));
        if (!size) return kUnknown;
        pos += *size;
        ++count;
    }
    return count;
}

// The element count a fixed-stride array declares: (total - head) / stride, 0 for stride 0.
std::optional<std::uint64_t> strided_count(std::uint64_t total, std::uint64_t stride, std::uint64_t head) {
    if (total < head || (stride != 0 && (total - head) % stride != 0)) return kUnknown;
    return stride == 0 ? 0 : (total - head) / stride;
}

std::optional<std::uint64_t> element_count(ValueBytes v) {
    const std::uint8_t* p = v.data();
    const std::size_t n = v.size();
    if (n >= 2 && p[0] == 40) return contiguous_count(v.subspan(2));
    if (n >= 9 && p[0] == 41) return contiguous_count(v.subspan(9));
    if (n < 2 || p[0] != 42) return std::nullopt;
    switch (p[1]) {
    case 16: return n >= 12 ? strided_count(read_le(p + 2, 6), read_le(p + 8, 4), 12) : kUnknown;
    case 32: return n >= 14 ? strided_count(read_le(p + 2, 6), read_le(p + 8, 4), 14) : kUnknown;
    // The embedded offsets array (an Array4 at byte 14) holds one slot per element.
    case 33: return n >= 28 ? strided_count(read_le(p + 16, 6), read_le(p + 22, 4), 14) : kUnknown;
    default: return std::nullopt;
    }
}

}  // namespace

std::optional<std::string> slice_bounds_refusal(ValueBytes inner) {
    auto count = element_count(inner);
    if (count && (*count == 3 || *count == kUnknown)) return std::nullopt;
    return std::string("PySlice must hold an array of exactly three bounds");
}

}  // namespace qel::layout_types
