#include "layout_types/any0.hpp"
#include "kit/panic.hpp"

namespace qel::layout_types {

// The debugging forms of values come with the text forms.
std::string debug_form(const Any0_&) { panic("not yet implemented"); }
std::string pretty_print_form(const Any0_&) { panic("not yet implemented"); }

}  // namespace qel::layout_types
