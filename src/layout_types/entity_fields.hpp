#pragma once
// Records: entities carrying a fields dict. The fields rule that every constructor of such an
// entity applies, and the readers shared by the forms (by address of the fields dict).
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "layout_types/any0.hpp"
#include "layout_types/container_walkers.hpp"

namespace qel::layout_types {

// Every key must be a string; a key ending in "_" (a plural field) must hold a set, an array or
// a symbolic expression. Nothing when the dict passes, else the message of the first violation in
// stored order.
std::optional<std::string> verify_valid_fields_dict_for_entity(const Dict_& fields);

// The dict whose encoding starts at `p` as a union handle pointing there. `owner` names the form
// in the message of the broken invariant when the byte at `p` is neither 36 (Dict1) nor 37.
Dict_ fields_dict_at(const std::uint8_t* p, std::string_view owner);

// The value of the first pair whose key has exactly the encoding of `key` (a key in another
// string form or integer width does not match); none without one.
std::optional<Any0_> field_by_encoding(const Dict_& fields, const Any0_& key);

// The typed getter: the field under the text key when it is a T, else the error value
// "KeyNotFound" (field "what") or "WrongType" (fields "what" and "value").
template <class T>
std::expected<T, ErrorWithoutUID_> typed_field(const Dict_& fields, std::string_view key);

// The fields dict of any entity form that has one; none for the forms without fields.
std::optional<Dict_> entity_fields(const Entity_& entity);

}  // namespace qel::layout_types
