#include "fx/custom_wrapped_types/custom_wrapped_types_interface.hpp"

#include <fmt/format.h>

#include "fx/custom_wrapped_types/custom_wrapped_types.hpp"
#include "fx/effect_dispatch/handler_convention.hpp"
#include "layout_types/bytes_short.hpp"

namespace qel::fx::custom_wrapped_types {

namespace lt = layout_types;

lt::Any0_ get_custom_wrapped_type_type_name(std::span<const std::uint8_t, 5> encoding) {
    if (auto name = cache_lookup_reverse(encoding)) return lt::to_any0(lt::String_::new_(*name));
    return effect_dispatch::handler_error(
        "GetCustomWrappedTypeTypeName",
        fmt::format("CustomWrappedTypeType not found for encoding: {}", encoding_debug_list(encoding)));
}

lt::Any0_ get_custom_wrapped_type_type_encoding(std::string_view name) {
    if (auto encoding = cache_lookup_forward(name))
        return lt::Any0_::from(*lt::BytesShort_::new_(std::span<const std::uint8_t>(encoding->data(), 5)));
    return effect_dispatch::handler_error(
        "GetCustomWrappedTypeTypeEncoding",
        fmt::format("CustomWrappedTypeType not found: '{}'. Only registered custom types are allowed.", name));
}

}  // namespace qel::fx::custom_wrapped_types

namespace qel::fx::custom_wrapped_types_interface {

namespace lt = layout_types;
using effect_dispatch::EffectRequest;

lt::Any0_ get_custom_wrapped_type_type_name_handler(const lt::Entity_& entity) {
    const EffectRequest request(entity, "GetCustomWrappedTypeTypeName");
    auto encoding = request.field("encoding");
    if (!encoding) return request.required("encoding");
    if (auto unexpected = request.unexpected_field({"encoding"})) return *unexpected;
    auto bytes = encoding->narrow<lt::Bytes_>();
    if (!bytes) return request.error("'encoding' must be Bytes");
    const auto data = bytes->data_as_bytes();
    if (data.size() != 5) return request.error("encoding must be exactly 5 bytes");
    return custom_wrapped_types::get_custom_wrapped_type_type_name(std::span<const std::uint8_t, 5>(data.data(), 5));
}

lt::Any0_ get_custom_wrapped_type_type_encoding_handler(const lt::Entity_& entity) {
    const EffectRequest request(entity, "GetCustomWrappedTypeTypeEncoding");
    auto name_value = request.field("name");
    if (!name_value) return request.required("name");
    auto name = effect_dispatch::string_text(*name_value);
    if (!name) return request.wrong_kind("name", "a String", "String", *name_value);
    if (auto unexpected = request.unexpected_field({"name"})) return *unexpected;
    return custom_wrapped_types::get_custom_wrapped_type_type_encoding(*name);
}

}  // namespace qel::fx::custom_wrapped_types_interface
