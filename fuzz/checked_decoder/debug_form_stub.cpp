// The decoder never prints values; the text forms (and all they pull in) stay out of the fuzz
// build, and any call that reached this would show up as a crash.
#include "kit/panic.hpp"
#include "layout_types/any0.hpp"

namespace qel::layout_types {

std::string debug_form(const Any0_&) { panic("the fuzz build has no text forms"); }

}  // namespace qel::layout_types
