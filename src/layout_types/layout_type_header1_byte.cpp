#include "layout_types/layout_type_header1_byte.hpp"

#include <fmt/format.h>

#include <cstring>

#include "layout_types/array_iterators.hpp"
#include "layout_types/container_walkers.hpp"
#include "layout_types/header_codes.hpp"

namespace qel::layout_types {

std::string invalid_type_code_1byte_text(std::uint8_t code) {
    return fmt::format("While using LayoutTypeHeader1Byte_::new: Invalid type code: {}", code);
}

std::expected<LayoutTypeHeader1Byte_, std::string> LayoutTypeHeader1Byte_::new_(std::uint8_t code) {
    if (!header_code_try_from(code)) return std::unexpected(invalid_type_code_1byte_text(code));
    return from_raw(47, 0, code);
}

std::string_view LayoutTypeHeader1Byte_::type_name() const { return header_code1_to_type_name(code()); }

namespace {

Any0_ int64_value(std::int64_t n) {
    Int64_ h;
    h.bytes[0] = static_cast<std::uint8_t>(HeaderCode::Int64);
    std::memcpy(h.bytes.data() + 1, &n, 8);
    return Any0_::from(h);
}

}  // namespace

std::expected<Any0_, std::string> LayoutTypeHeader1Byte_::construct(const Array_& args, const Dict_& kwargs) const {
    if (code() != static_cast<std::uint8_t>(HeaderCode::Int64))
        return std::unexpected(fmt::format("call_operator does not yet support constructor {}", type_name()));
    std::vector<Any0_> positional;
    ArrayIterator it = args.into_iter();
    while (auto v = it.next()) positional.push_back(*v);
    if (positional.size() != 1)
        return std::unexpected(fmt::format(
            "In constructor 'Int64': Expected exactly 1 positional argument, got {}", positional.size()));
    IteratorItemsDict1 items = dict_items(kwargs);
    if (items.next()) return std::unexpected(std::string("In constructor 'Int64': No keyword arguments allowed"));
    const Any0_& arg = positional[0];
    if (arg.variant() == Any0Variant::Int64) return arg;
    if (auto i32 = arg.as<Int32_>()) {
        std::int32_t n;
        std::memcpy(&n, i32->bytes.data() + 1, 4);
        return int64_value(n);
    }
    return std::unexpected(std::string("Int64 constructor requires an integer argument in represented expressions"));
}

}  // namespace qel::layout_types
