#include "qel_functions/inspection/region_sizes.hpp"

#include <cstring>

#include <fmt/format.h>

#include "layout_types/header_codes.hpp"

namespace qel::qel_functions::inspection {

using namespace layout_types;

namespace {

std::uint64_t read_le(const std::uint8_t* p, int width) noexcept {
    std::uint64_t v = 0;
    std::memcpy(&v, p, width);  // little-endian host
    return v;
}

}  // namespace

std::variant<Complete, Cut, std::string> size_within(ValueBytes bytes) {
    const std::uint8_t* b = bytes.data();
    const std::size_t n = bytes.size();
    std::size_t pos = 0;      // where the value being measured starts
    std::size_t pending = 0;  // values still to measure after the current one ends
    // Whatever lies from `pos` on needs `more` bytes: the whole value needs at least pos + more.
    auto cut = [&](std::size_t more) -> std::variant<Complete, Cut, std::string> {
        std::size_t total;
        if (__builtin_add_overflow(pos, more, &total)) total = SIZE_MAX;
        return Cut{total};
    };
    for (;;) {
        if (pos >= n) return cut(1);  // a nested value whose header is past the end
        const std::uint8_t first = b[pos];
        std::uint8_t v = kVariantOfHeader1[first];
        if (v == 255) {
            if (first == kStoredElsewhere)
                return std::string("StoredElsewhere cannot be decoded from serialized Qel bytes");
            if (!is_family_byte(first)) return fmt::format("Unknown Qel value header byte: {}", first);
            if (pos + 1 >= n) return cut(2);
            v = variant_of_header2(first, b[pos + 1]);
            if (v == 255)
                return fmt::format("Unknown second Qel value header byte for first byte {}: Some({})", first,
                                   b[pos + 1]);
        }
        const SizeRule& r = kLayouts[v].size;
        const std::size_t avail = n - pos;
        std::size_t size = 0;
        switch (r.kind) {
        case SizeKind::NotYetImplemented:
            return std::string("not yet implemented");
        case SizeKind::Fixed:
            size = r.base;
            break;
        case SizeKind::LengthField:
        case SizeKind::WholeSize: {
            const std::size_t field_end = std::size_t(r.offset) + r.width;
            if (avail < field_end) return cut(field_end);
            const std::uint64_t field = read_le(b + pos + r.offset, r.width);
            if (r.kind == SizeKind::WholeSize) {
                // A whole size smaller than the header that holds it is no size at all.
                if (field < field_end)
                    return fmt::format("{} claims {} bytes, less than its own header", kLayouts[v].name, field);
                size = field;
            } else if (__builtin_add_overflow(field, std::uint64_t(r.base), &size)) {
                return fmt::format("{} claimed size overflow", kLayouts[v].name);
            }
            break;
        }
        case SizeKind::Nested:
        case SizeKind::TwoNested:
            if (avail <= r.base) return cut(std::size_t(r.base) + 1);
            pos += r.base;
            if (r.kind == SizeKind::TwoNested) ++pending;
            continue;  // the wrapper ends where its last nested value ends
        }
        if (size > avail) return cut(size);
        pos += size;
        if (pending == 0) return Complete{pos};
        --pending;
    }
}

}  // namespace qel::qel_functions::inspection
