#pragma once
// `to_dict` on any value: a dict unchanged; an array of two-element arrays becomes a dict of
// those pairs in order. Any other value panics "Could not convert Any to Dict: " and its
// debugging form; a malformed pair panics with the pair messages.
#include "layout_types/any0.hpp"

namespace qel::qel_functions::conversions {

layout_types::Dict_ to_dict(const layout_types::Any0_& value);

}  // namespace qel::qel_functions::conversions
