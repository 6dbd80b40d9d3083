#pragma once
// Times of day and calendar dates from their components or their text, as the operations
// `to_civil_time` and `to_date` give them: the value, or an error value ("InvalidTimeFormat",
// "InvalidDateFormat") whose "what" says what was wrong. The TOML reader calls the text forms
// directly.
#include <string_view>

#include "layout_types/any0.hpp"

namespace qel::qel_functions::times {

layout_types::Any0_ civil_time_from_components(const layout_types::Int_& hour, const layout_types::Int_& minute,
                                               const layout_types::Int_& second);
layout_types::Any0_ civil_time_from_text(std::string_view text);

// A year outside the 16 bits a date holds is refused on both roads, never stored cut.
layout_types::Any0_ date_from_components(const layout_types::Int_& year, const layout_types::Int_& month,
                                         const layout_types::Int_& day);
layout_types::Any0_ date_from_text(std::string_view text);

}  // namespace qel::qel_functions::times
