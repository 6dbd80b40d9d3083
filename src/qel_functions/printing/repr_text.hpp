#pragma once
// The repr text of values: Nuv-like, strings quoted with escapes, containers and entities with
// fields written member by member, every other value by its own printed form.
#include <string>
#include <string_view>

#include "layout_types/any0.hpp"

namespace qel::qel_functions::printing {

// Appends the text of `value` to `out`.
void append_repr(std::string& out, const layout_types::Any0_& value);
// Appends `text` quoted: apostrophes, or quotation marks when it holds only apostrophes.
void append_string_repr(std::string& out, std::string_view text);
std::string repr_text(const layout_types::Any0_& value);

}  // namespace qel::qel_functions::printing
