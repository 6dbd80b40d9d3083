#include "layout_types/any0.hpp"

#include <fmt/format.h>

#include "kit/panic.hpp"

namespace qel::layout_types {
namespace {

Any0_ pointer_handle(std::uint8_t variant, const std::uint8_t* p) noexcept {
    Any0_ a{};
    a.variant_number = variant;
    a.handle[0] = kStoredElsewhere;
    std::memcpy(a.handle.data() + 1, &p, sizeof p);
    return a;
}

Any0_ inline_handle(std::uint8_t variant, const std::uint8_t* p) noexcept {
    Any0_ a{};
    a.variant_number = variant;
    std::memcpy(a.handle.data(), p, kLayouts[variant].inline_size);
    return a;
}

bool has_no_size_rule(std::uint8_t variant) noexcept {
    return kLayouts[variant].size.kind == SizeKind::NotYetImplemented;
}

}  // namespace

ValueBytes Any0_::to_bytes() const {
    const auto& l = layout();
    if (l.inline_size) return {handle.data(), l.inline_size};
    if (l.size.kind == SizeKind::NotYetImplemented) panic("not yet implemented");
    const std::uint8_t* p = stored_address(handle.data());
    return {p, size_of_qelvalue_at_ptr(p)};
}

std::optional<const std::uint8_t*> Any0_::ptr_to_data() const noexcept {
    if (is_inline()) return std::nullopt;
    return stored_address(handle.data());
}

Any0_ qel_value_from_pointer_no_copy(const std::uint8_t* p) {
    std::uint8_t first = p[0];
    std::uint8_t v = kVariantOfHeader1[first];
    if (v == 255) {
        if (first == kStoredElsewhere)
            panic("💥 The case 'StoredElsewhere' should never be reached in qel_value_from_pointer 💥");
        if (!is_family_byte(first))
            panic(fmt::format("💥 Unknown byte as header in qel_value_from_pointer: {} 💥", first));
        v = variant_of_header2(first, p[1]);
        if (v == 255) {
            // Only the layout-type family names the byte it did not know.
            if (first == 47)
                panic(fmt::format("💥 Unknown second byte as header in qel_value_from_pointer: {} 💥", p[1]));
            panic("💥 Unknown second byte as header in qel_value_from_pointer 💥");
        }
    }
    return kLayouts[v].inline_size ? inline_handle(v, p) : pointer_handle(v, p);
}

Any0_ qel_value_from_pointer(const std::uint8_t* p) {
    std::uint8_t first = p[0];
    std::uint8_t v = kVariantOfHeader1[first];
    if (v == 255) {
        if (first == kStoredElsewhere)
            panic("💥 The case 'StoredElsewhere' should never be reached in qel_value_from_pointer 💥");
        if (!is_family_byte(first)) panic("💥 Unknown header code in qel_value_from_pointer 💥");
        v = variant_of_header2(first, p[1]);
        if (v == 255) panic("💥 Unknown second byte as header in qel_value_from_pointer 💥");
    }
    if (kLayouts[v].inline_size) return inline_handle(v, p);
    if (has_no_size_rule(v)) panic("not yet implemented");
    return pointer_handle(v, copy_to_shelf({p, size_of_qelvalue_at_ptr(p)}));
}

std::optional<std::int64_t> into_i64(const Any0_& v) noexcept {
    auto i = v.to_Int();
    if (!i) return std::nullopt;
    const std::uint8_t* b = i->payload.data() + 1;  // past the header code
    switch (i->which()) {
    case IntMember::Int8: return static_cast<std::int8_t>(b[0]);
    case IntMember::UInt8: return b[0];
    case IntMember::Int32: return static_cast<std::int32_t>(read_le_u32(b));
    case IntMember::UInt32: return read_le_u32(b);
    case IntMember::Int64: return static_cast<std::int64_t>(read_le_u64(b));
    case IntMember::UInt64: {
        std::uint64_t u = read_le_u64(b);
        if (u > static_cast<std::uint64_t>(INT64_MAX)) return std::nullopt;
        return static_cast<std::int64_t>(u);
    }
    case IntMember::Int128: {
        __int128 x;
        std::memcpy(&x, b, 16);
        if (x < INT64_MIN || x > INT64_MAX) return std::nullopt;
        return static_cast<std::int64_t>(x);
    }
    }
    return std::nullopt;
}

std::expected<std::vector<Type_>, std::string> values_to_types(std::span<const Any0_> values) {
    std::vector<Type_> out;
    out.reserve(values.size());
    for (const Any0_& v : values) {
        if (auto t = v.to_Type()) {
            out.push_back(*t);
            continue;
        }
        std::string all = "[";
        for (std::size_t i = 0; i < values.size(); ++i) {
            if (i) all += ", ";
            all += debug_form(values[i]);
        }
        all += "]";
        return std::unexpected(fmt::format("Failed to convert element '{}' in vector '{}' to type Type!",
                                           debug_form(v), all));
    }
    return out;
}

std::vector<std::uint8_t> element_bytes(const Any0_& element) {
    ValueBytes b = element.to_bytes();
    return std::vector<std::uint8_t>(b.begin(), b.end());
}

Any0_ offset_as_uint8(std::uint64_t offset) noexcept {
    std::uint8_t b[2] = {static_cast<std::uint8_t>(HeaderCode::UInt8), static_cast<std::uint8_t>(offset)};
    return inline_handle(static_cast<std::uint8_t>(Any0Variant::UInt8), b);
}

Any0_ offset_as_uint32(std::uint64_t offset) noexcept {
    std::uint8_t b[5] = {static_cast<std::uint8_t>(HeaderCode::UInt32)};
    auto low = static_cast<std::uint32_t>(offset);
    std::memcpy(b + 1, &low, 4);
    return inline_handle(static_cast<std::uint8_t>(Any0Variant::UInt32), b);
}

Any0_ offset_as_uint64(std::uint64_t offset) noexcept {
    std::uint8_t b[9] = {static_cast<std::uint8_t>(HeaderCode::UInt64)};
    std::memcpy(b + 1, &offset, 8);
    return inline_handle(static_cast<std::uint8_t>(Any0Variant::UInt64), b);
}

}  // namespace qel::layout_types
