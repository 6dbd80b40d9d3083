#include <fmt/format.h>

#include "layout_types/layout_handle.hpp"

namespace qel::layout_types {
namespace {

// Array1 and Array2 check that the bytes are exactly one array of their form.
std::optional<std::string> check_array1(ValueBytes b) {
    if (b.size() < 2) return fmt::format("Array1 requires at least 2 bytes, received {}", b.size());
    if (b[0] != 40) return fmt::format("wrong Array1 header: {}", b[0]);
    std::size_t claimed = 2 + std::size_t(b[1]);
    if (claimed != b.size()) return fmt::format("Array1 claims {} bytes, received {}", claimed, b.size());
    return std::nullopt;
}

std::optional<std::string> check_array2(ValueBytes b) {
    if (b.size() < 9) return fmt::format("Array2 requires at least 9 bytes, received {}", b.size());
    if (b[0] != 41) return fmt::format("wrong Array2 header: {}", b[0]);
    std::uint64_t payload = read_le_u64(b.data() + 1);
    std::uint64_t claimed;
    if (__builtin_add_overflow(payload, std::uint64_t(9), &claimed)) return std::string("Array2 claimed size overflow");
    if (claimed != b.size()) return fmt::format("Array2 claims {} bytes, received {}", claimed, b.size());
    return std::nullopt;
}

// The arrays of the family 42 carry their whole size: it must be the number of bytes given.
std::optional<std::string> check_sized_array(std::string_view name, std::uint8_t sub, std::size_t least, ValueBytes b) {
    if (b.size() < least) return fmt::format("{} requires at least {} bytes, received {}", name, least, b.size());
    if (b[0] != 42 || b[1] != sub) return fmt::format("wrong {} header: {} {}", name, b[0], b[1]);
    const std::uint64_t claimed = read_le_u48(b.data() + 2);
    if (claimed != b.size()) return fmt::format("{} claims {} bytes, received {}", name, claimed, b.size());
    return std::nullopt;
}

}  // namespace

std::optional<std::string> layout_refusal(Any0Variant v, ValueBytes b) {
    std::optional<std::string> refused;
    if (v == Any0Variant::Array1) refused = check_array1(b);
    else if (v == Any0Variant::Array2) refused = check_array2(b);
    if (!refused) {
        if (auto size = checked_nested_sizes(b); !size) refused = std::move(size.error());
    }
    if (!refused) {
        if (v == Any0Variant::Array3) refused = check_sized_array("Array3", 16, 12, b);
        else if (v == Any0Variant::Array4) refused = check_sized_array("Array4", 32, 14, b);
        else if (v == Any0Variant::Array5) refused = check_sized_array("Array5", 33, 28, b);
    }
    return refused;
}

std::expected<const std::uint8_t*, std::string> checked_copy_for_layout(Any0Variant v, ValueBytes b) {
    if (auto refused = layout_refusal(v, b)) return std::unexpected(std::move(*refused));
    return copy_to_shelf(b);
}

}  // namespace qel::layout_types
