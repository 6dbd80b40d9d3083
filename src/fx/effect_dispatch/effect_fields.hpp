#pragma once
// Typed reads of an effect's fields under the handlers' shared rules: a missing required field is
// the "'<f>' is required" error, a value of the wrong kind the "'<f>' must be <kind>" error with
// "expected_type", "got_type" and "got_value". An absent optional field reads as none.
//
// Integers: every integer layout whose value fits a signed 64-bit number (Int8, Int32, Int64
// sign-extended, UInt8, UInt32 widened, UInt64 below 2^63, Int128 inside the signed 64-bit range);
// anything else is "must be an integer". Handlers that take the number as an address or a size
// use its two's-complement bits.
#include <cstdint>
#include <expected>
#include <optional>
#include <string_view>

#include "fx/effect_dispatch/handler_convention.hpp"
#include "layout_types/layout_handles_generated.hpp"

namespace qel::fx::effect_dispatch {

template <class T>
using FieldRead = std::expected<std::optional<T>, Any0_>;

FieldRead<std::int64_t> integer_field(const EffectRequest& request, std::string_view name, bool required);
FieldRead<std::string_view> string_field(const EffectRequest& request, std::string_view name, bool required);
FieldRead<bool> bool_field(const EffectRequest& request, std::string_view name, bool required);
FieldRead<layout_types::Entity_> entity_field(const EffectRequest& request, std::string_view name, bool required);
FieldRead<layout_types::Array_> array_field(const EffectRequest& request, std::string_view name, bool required);
// The identity form of an entity only ("must be an EntityUid"), as its 16 bytes' handle.
FieldRead<layout_types::EntityUid_> entity_uid_field(const EffectRequest& request, std::string_view name,
                                                     bool required);

}  // namespace qel::fx::effect_dispatch
