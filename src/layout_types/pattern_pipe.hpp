#pragma once
// Between the matchers: a search whose inner pattern is an annotated type (its Pipe op applied to
// what the search found), defined with the annotated matcher.
#include <string_view>

#include "layout_types/string_patterns.hpp"

namespace qel::layout_types {

Nibbled<Found> find_annotated(const AnnotatedType_& pattern, std::string_view text);

}  // namespace qel::layout_types
