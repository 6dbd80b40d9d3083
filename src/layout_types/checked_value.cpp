#include "layout_types/checked_value.hpp"

#include <fmt/format.h>

#include <cstring>

namespace qel::layout_types {

namespace {

bool is_array_layout(Any0Variant v) {
    return v == Any0Variant::Array1 || v == Any0Variant::Array2 || v == Any0Variant::Array3 ||
           v == Any0Variant::Array4 || v == Any0Variant::Array5;
}

}  // namespace

std::expected<Any0_, std::string> checked_value_of_layout(Any0Variant layout, ValueBytes bytes) {
    const auto& info = kLayouts[static_cast<std::size_t>(layout)];
    // The arrays are exactly one value of their form, every element and slot inside it.
    if (is_array_layout(layout)) {
        auto copy = checked_copy_for_layout(layout, bytes);
        if (!copy) return std::unexpected(std::move(copy.error()));
        return qel_value_from_pointer_no_copy(*copy);
    }
    const bool header_matches = bytes.size() >= (info.two_byte ? 2u : 1u) && bytes[0] == info.header0 &&
                                (!info.two_byte || bytes[1] == info.header1);
    if (!header_matches) return std::unexpected("the bytes do not begin with the header of " + std::string(info.name));
    // Sizes, nested values and what each reader trusts beyond sizes are checked in one walk.
    auto size = checked_nested_sizes(bytes);
    if (!size) return std::unexpected(std::move(size.error()));
    if (info.inline_size) {
        Any0_ value{};
        value.variant_number = static_cast<std::uint8_t>(layout);
        std::memcpy(value.handle.data(), bytes.data(), info.inline_size);
        return value;
    }
    // The dict and set readers walk their whole payload: the bytes must be exactly one value.
    if ((layout == Any0Variant::Dict1 || layout == Any0Variant::Dict2 || layout == Any0Variant::Dict3 ||
         layout == Any0Variant::Set1 ||
         layout == Any0Variant::Set2) && *size != bytes.size())
        return std::unexpected(fmt::format("{} claims {} bytes, received {}", info.name, *size, bytes.size()));
    return qel_value_from_pointer_no_copy(copy_to_shelf(bytes));
}

}  // namespace qel::layout_types
