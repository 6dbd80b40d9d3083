#pragma once
// FX.GetCustomWrappedTypeTypeName and FX.GetCustomWrappedTypeTypeEncoding: Python code asking the
// registry of custom wrapped types, by encoding for a name and by name for an encoding.
#include <span>
#include <string_view>

#include "layout_types/any0.hpp"

namespace qel::fx::custom_wrapped_types {

// The registered name as a String value, or the error "GetCustomWrappedTypeTypeName".
layout_types::Any0_ get_custom_wrapped_type_type_name(std::span<const std::uint8_t, 5> encoding);
// The registered encoding as a five-byte Bytes value, or the error
// "GetCustomWrappedTypeTypeEncoding" naming the name (case matters).
layout_types::Any0_ get_custom_wrapped_type_type_encoding(std::string_view name);

}  // namespace qel::fx::custom_wrapped_types

namespace qel::fx::custom_wrapped_types_interface {

// Its unexpected-field check comes before the kind check, unlike most handlers.
layout_types::Any0_ get_custom_wrapped_type_type_name_handler(const layout_types::Entity_& entity);
layout_types::Any0_ get_custom_wrapped_type_type_encoding_handler(const layout_types::Entity_& entity);

}  // namespace qel::fx::custom_wrapped_types_interface
