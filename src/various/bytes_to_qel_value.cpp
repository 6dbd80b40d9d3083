#include "various/bytes_to_qel_value.hpp"

#include <fmt/format.h>

namespace qel::various {

using namespace layout_types;

namespace {

// With `in_place`, the handle points into `input` instead of a copy on the shelf.
std::expected<Any0_, std::string> decode_layout(ValueBytes input, bool in_place) {
    if (input.empty()) return std::unexpected(std::string("Qel value is empty"));
    std::uint8_t first = input[0];
    if (first == kStoredElsewhere)
        return std::unexpected(std::string("StoredElsewhere cannot be decoded from serialized Qel bytes"));
    std::uint8_t v = kVariantOfHeader1[first];
    if (v == 255) {
        if (!is_family_byte(first)) return std::unexpected(fmt::format("Unknown Qel value header byte: {}", first));
        if (input.size() < 2)
            return std::unexpected(fmt::format("Unknown second Qel value header byte for first byte {}: None", first));
        v = variant_of_header2(first, input[1]);
        if (v == 255)
            return std::unexpected(
                fmt::format("Unknown second Qel value header byte for first byte {}: Some({})", first, input[1]));
    }
    const LayoutInfo& l = kLayouts[v];
    if (l.inline_size) {
        // Inline layouts take their fixed number of bytes; a shorter input is refused rather than
        // read past.
        if (input.size() < l.inline_size)
            return std::unexpected(
                fmt::format("{} requires at least {} bytes, received {}", l.name, l.inline_size, input.size()));
        // What readers trust beyond the size (a Bool's byte, a layout type object's code).
        if (auto checked = checked_nested_sizes(input.first(l.inline_size)); !checked)
            return std::unexpected(std::move(checked.error()));
        return qel_value_from_pointer_no_copy(input.data());
    }
    if (in_place) {
        if (auto refused = layout_refusal(static_cast<Any0Variant>(v), input)) return std::unexpected(std::move(*refused));
        return qel_value_from_pointer_no_copy(input.data());
    }
    auto copy = checked_copy_for_layout(static_cast<Any0Variant>(v), input);
    if (!copy) return std::unexpected(std::move(copy.error()));
    return qel_value_from_pointer_no_copy(*copy);
}

}  // namespace

std::expected<Any0_, std::string> decode_qel_value_layout(ValueBytes input) { return decode_layout(input, false); }

std::expected<Any0_, std::string> decode_qel_value_layout_in_place(ValueBytes input) { return decode_layout(input, true); }

}  // namespace qel::various
