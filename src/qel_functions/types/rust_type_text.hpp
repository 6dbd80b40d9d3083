#pragma once
// Reading the Rust type text of a compiled method's parameter ("&Int_", "Union2<Int_, Nil_>",
// "ET::Person") into the type value it names. Failures panic with a message for the author of
// the signature ("Did you forget an underscore ...").
#include <string_view>

#include "layout_types/any0.hpp"

namespace qel::qel_functions::types {

// "Option<T>" and "Result<T, E>" give entities of the types RustOptionType (field "inner_type")
// and RustResultType ("ok_type", "error_type"), whose tokens come from the type store.
layout_types::Any0_ parse_types_in_qel_function(std::string_view text);

// The other way: an entity type gives "ET::Name", another type its text form and "_" ("Int64_"),
// an unidentified entity with a "success_type" field "Result<S, Error_>". A missing or unreadable
// "success_type" panics; a graph reference is not read yet.
layout_types::String_ qel_type_to_rust_type_as_string(const layout_types::Any0_& value);

}  // namespace qel::qel_functions::types
