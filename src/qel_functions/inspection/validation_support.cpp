#include "qel_functions/inspection/validation_support.hpp"

#include <fmt/format.h>

#include <cstring>

#include "layout_types/header_codes.hpp"

namespace qel::qel_functions::inspection {

using namespace layout_types;

namespace {

std::uint64_t read_le_n(const std::uint8_t* p, std::size_t width) {
    std::uint64_t x = 0;
    std::memcpy(&x, p, width);
    return x;
}

std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) {
    std::uint64_t r;
    return __builtin_add_overflow(a, b, &r) ? UINT64_MAX : r;
}

}  // namespace

std::expected<std::uint64_t, std::uint8_t> declared_size(const std::uint8_t* b, std::uint64_t avail) {
    std::uint64_t pos = 0;      // where the value being measured starts
    std::uint64_t pending = 0;  // values still to measure after the current one ends
    for (;;) {
        if (pos >= avail) return saturating_add(avail, 1);
        const std::uint8_t first = b[pos];
        std::uint8_t v = kVariantOfHeader1[first];
        if (v == 255) {
            if (first == kStoredElsewhere || !is_family_byte(first)) return std::unexpected(first);
            if (avail - pos < 2) return saturating_add(pos, 2);
            v = variant_of_header2(first, b[pos + 1]);
            if (v == 255) return std::unexpected(first);
        }
        const SizeRule& r = kLayouts[v].size;
        std::uint64_t size = 0;
        switch (r.kind) {
        case SizeKind::NotYetImplemented:
            return std::unexpected(first);
        case SizeKind::Fixed:
            size = r.base;
            break;
        case SizeKind::LengthField:
        case SizeKind::WholeSize: {
            const std::uint64_t field_end = std::uint64_t{r.offset} + r.width;
            if (avail - pos < field_end) return saturating_add(pos, field_end);
            const std::uint64_t field = read_le_n(b + pos + r.offset, r.width);
            size = r.kind == SizeKind::WholeSize ? std::max(field, field_end) : saturating_add(field, r.base);
            break;
        }
        case SizeKind::Nested:
        case SizeKind::TwoNested:
            pos += r.base;
            if (r.kind == SizeKind::TwoNested) ++pending;
            continue;  // the wrapper ends where its last nested value ends
        }
        const std::uint64_t end = saturating_add(pos, size);
        if (end > avail) return end;
        pos = end;
        if (pending == 0) return pos;
        --pending;
    }
}

std::uint64_t filler_length(const std::uint8_t* p, std::uint64_t avail) {
    switch (p[0]) {
    case 1: return 1;
    case 2: return avail >= 2 ? p[1] : 0;
    default: return avail >= 9 ? read_le_u64(p + 1) : 0;
    }
}

Any0_ nil_value() {
    static constexpr std::uint8_t kNil[2] = {7, 0};
    return qel_value_from_pointer_no_copy(kNil);
}

std::string hex_byte(std::uint8_t b) { return fmt::format("0x{:x}", b); }

}  // namespace qel::qel_functions::inspection
