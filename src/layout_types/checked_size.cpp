// Sizing a value whose bytes came from outside: every length field is checked against the bytes
// present before anything past it is read. Wrappers are walked with an explicit list of pending
// values instead of recursion, so hostile nesting cannot exhaust the stack.
#include <fmt/format.h>

#include <vector>

#include "layout_types/layout_handle.hpp"

namespace qel::layout_types {
namespace {

std::uint64_t read_le(const std::uint8_t* p, int width) noexcept {
    std::uint64_t v = 0;
    std::memcpy(&v, p, width);
    return v;
}

}  // namespace

std::expected<std::size_t, std::string> checked_size_of_value(ValueBytes bytes) {
    const std::uint8_t* b = bytes.data();
    const std::size_t n = bytes.size();
    std::size_t pos = 0;           // where the value being measured starts
    std::size_t pending = 0;       // values still to measure after the current one ends
    auto too_short = [&](std::string_view name, std::size_t needed) {
        return std::unexpected(fmt::format("{} requires at least {} bytes, received {}", name, needed, n - pos));
    };
    for (;;) {
        if (pos >= n) return std::unexpected(std::string("Qel value is empty"));
        std::uint8_t first = b[pos];
        std::uint8_t v = kVariantOfHeader1[first];
        if (v == 255) {
            if (first == kStoredElsewhere)
                return std::unexpected(std::string("StoredElsewhere cannot be decoded from serialized Qel bytes"));
            if (!is_family_byte(first))
                return std::unexpected(fmt::format("Unknown Qel value header byte: {}", first));
            if (pos + 1 >= n)
                return std::unexpected(
                    fmt::format("Unknown second Qel value header byte for first byte {}: None", first));
            v = variant_of_header2(first, b[pos + 1]);
            if (v == 255)
                return std::unexpected(fmt::format("Unknown second Qel value header byte for first byte {}: Some({})",
                                                   first, b[pos + 1]));
        }
        const LayoutInfo& l = kLayouts[v];
        const SizeRule& r = l.size;
        const std::size_t avail = n - pos;
        std::size_t size = 0;
        switch (r.kind) {
        case SizeKind::NotYetImplemented:
            return std::unexpected(std::string("not yet implemented"));
        case SizeKind::Fixed:
            size = r.base;
            break;
        case SizeKind::LengthField:
        case SizeKind::WholeSize: {
            std::size_t field_end = std::size_t(r.offset) + r.width;
            if (avail < field_end) return too_short(l.name, field_end);
            std::uint64_t field = read_le(b + pos + r.offset, r.width);
            if (r.kind == SizeKind::WholeSize) {
                if (field < field_end)
                    return std::unexpected(fmt::format("{} claims {} bytes, less than its own header", l.name, field));
                size = field;
            } else {
                if (__builtin_add_overflow(field, std::uint64_t(r.base), &size))
                    return std::unexpected(fmt::format("{} claimed size overflow", l.name));
            }
            break;
        }
        case SizeKind::Nested:
        case SizeKind::TwoNested:
            if (avail <= r.base) return too_short(l.name, std::size_t(r.base) + 1);
            pos += r.base;
            if (r.kind == SizeKind::TwoNested) ++pending;
            continue;  // measure the nested value; the wrapper ends where its last value ends
        }
        if (size > avail) return std::unexpected(fmt::format("{} claims {} bytes, received {}", l.name, size, avail));
        pos += size;
        if (pending == 0) return pos;
        --pending;
    }
}

}  // namespace qel::layout_types
