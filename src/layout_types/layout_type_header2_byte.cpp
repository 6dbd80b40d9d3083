#include "layout_types/layout_type_header2_byte.hpp"

#include <fmt/format.h>

#include "kit/panic.hpp"
#include "layout_types/header_codes.hpp"

namespace qel::layout_types {

std::string invalid_type_code_2byte_text(std::uint8_t family, std::uint8_t sub) {
    return fmt::format("While using LayoutTypeHeader2Byte_::new: Invalid type code: [{}, {}]", family, sub);
}

std::expected<LayoutTypeHeader2Byte_, std::string> LayoutTypeHeader2Byte_::new_(std::uint8_t family, std::uint8_t sub) {
    if (!header_code2_try_from(family, sub)) return std::unexpected(invalid_type_code_2byte_text(family, sub));
    return from_raw(47, 1, family, sub);
}

std::uint16_t LayoutTypeHeader2Byte_::header_code2() const {
    if (!header_code2_try_from(family(), sub_code()))
        panic(fmt::format("internal error: entered unreachable code: Invalid type header code: [{}, {}]",
                          family(), sub_code()));
    return static_cast<std::uint16_t>(family() + 256 * sub_code());
}

std::string_view LayoutTypeHeader2Byte_::type_name() const {
    return header_code2_to_type_name(family(), sub_code());
}

}  // namespace qel::layout_types
