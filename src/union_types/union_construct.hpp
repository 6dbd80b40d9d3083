#pragma once
// The named unions as constructors: which named union a union value is (by its whole encoding,
// length first), and the call of a union from evaluated code, which builds only named streams.
#include <expected>
#include <initializer_list>
#include <optional>
#include <string>

#include "layout_types/any0.hpp"
#include "union_types/type_definitions.hpp"

namespace qel::union_types {

// The first of `candidates` whose encoding equals the value's; none for any other value.
std::optional<NamedType> named_union_of(const layout_types::Any0_& value, std::initializer_list<NamedType> candidates);

// `Stream` called with one UID text gives the named stream; every other union, or other
// arguments, give the error text.
std::expected<layout_types::Any0_, std::string> construct(const layout_types::UnionType_& type,
                                                          const layout_types::Array_& args,
                                                          const layout_types::Dict_& kwargs);

}  // namespace qel::union_types
