#pragma once
// Error values without identity, built on this thread's shelf: the header 74/1, the error type's
// five-byte token and a fields dict that `fill` writes with the dict builder.
#include <string_view>

#include "fx/type_store_manager/entity_type_encoding.hpp"
#include "kit/panic.hpp"
#include "various/memory/builders.hpp"

namespace qel::various::memory {

// `fill` takes a `DictMut_` and returns it with the fields inserted. A type name that the type
// store cannot give a token stops with the error constructors' panic.
template <class Fill>
layout_types::ErrorWithoutUID_ build_error_without_uid(std::string_view type_name, Fill&& fill) {
    auto token = fx::type_store_manager::get_or_generate_encoding(type_name);
    if (!token) panic("ErrorType: Could not get or generate encoding in constructor");
    BufferControl bc = get_buffer_control(Shelf::Default);
    bc = write_raw(bc, layout_types::HeaderCode2::ErrorWithoutUID);
    bc = write_raw(bc, std::span<const std::uint8_t>(token->data(), 5));
    apply(bc, std::forward<Fill>(fill)(DictMut(nested(bc))).finalize());
    finalize_allocation(bc);
    return layout_types::ErrorWithoutUID_::at(reinterpret_cast<const std::uint8_t*>(bc.start));
}

// The common case: one text field.
inline layout_types::ErrorWithoutUID_ build_error_without_uid(std::string_view type_name, std::string_view key,
                                                              std::string_view text) {
    return build_error_without_uid(type_name, [&](DictMut_ d) { return std::move(d).insert(key, text); });
}

}  // namespace qel::various::memory
