#include "layout_types/header_codes.hpp"

#include <string>

#include "kit/panic.hpp"

namespace qel::layout_types {
namespace {

bool is_value_code(std::uint8_t b) noexcept {
    return kVariantOfHeader1[b] != 255 || b == 57 || b == 58;
}

[[noreturn]] void never_here() { panic("💥💥 We should never land here in 'layout_type_name' 💥💥"); }

}  // namespace

std::expected<HeaderCode, HeaderCodeError> header_code_try_from(std::uint8_t b) noexcept {
    if (is_value_code(b) || b == 255) return static_cast<HeaderCode>(b);
    return std::unexpected(HeaderCodeError{});
}

std::expected<HeaderCode2, HeaderCodeError> header_code2_try_from(std::uint8_t family,
                                                                  std::uint8_t sub) noexcept {
    if (variant_of_header2(family, sub) == 255) return std::unexpected(HeaderCodeError{});
    return static_cast<HeaderCode2>(family + 256 * sub);
}

std::uint8_t to_header_code(std::uint8_t b) noexcept {
    if (is_value_code(b) || b <= 3) return b;
    return kNoHeaderCode;
}

std::optional<HeaderCode2> to_header_code2(std::uint8_t family, std::uint8_t sub) noexcept {
    auto r = header_code2_try_from(family, sub);
    if (!r) return std::nullopt;
    return *r;
}

std::string_view header_code1_to_type_name(std::uint8_t code) {
    switch (code) {
    case 0: return "UnwrittenBlock";
    case 1: return "Space1Byte";
    case 2: return "SpaceU8";
    case 3: return "SpaceU64";
    case 57: return "EntityUidGRef";
    case 58: return "EntityLocalIDGRef";
    case 255: return "StoredElsewhere";
    default: break;
    }
    std::uint8_t v = kVariantOfHeader1[code];
    if (v == 255) never_here();
    return kLayouts[v].name;
}

std::string_view header_code2_to_type_name(std::uint8_t family, std::uint8_t sub) {
    std::uint8_t v = variant_of_header2(family, sub);
    if (v == 255) never_here();
    return kLayouts[v].name;
}

std::size_t entity_local_name_fields_size(const std::uint8_t* p) {
    std::size_t name = size_of_qelvalue_at_ptr(p + 7);
    return 7 + name + size_of_qelvalue_at_ptr(p + 7 + name);
}

std::size_t plus_entity_local_name_instance_fields_size(const std::uint8_t* p) {
    std::size_t name = size_of_qelvalue_at_ptr(p + 9);
    return 9 + name + size_of_qelvalue_at_ptr(p + 9 + name);
}

std::size_t filler_block_size(const std::uint8_t* p) {
    switch (p[0]) {
    case 1: return 1;
    case 2: {
        std::size_t n = p[1];
        if (n < 2) panic("invalid SpaceU8 block size: " + std::to_string(n));
        return n;
    }
    case 3: {
        std::uint64_t n = read_le_u64(p + 1);
        if (n < 9) panic("invalid SpaceU64 block size: " + std::to_string(n));
        return n;
    }
    default:
        panic("💥 Unknown header code in size_of_qelvalue_at_ptr 💥");
    }
}

}  // namespace qel::layout_types
