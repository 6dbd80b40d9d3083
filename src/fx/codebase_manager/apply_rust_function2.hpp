#pragma once
// Naming a value's kind for the invalid-call message: "Int", "String", "Array", ... by layout,
// "Type" for any type value, "Error", "LazyValue", "QelOpChain", else what its printed form
// starts with.
#include <string>

#include "layout_types/any0.hpp"

namespace qel::fx::codebase_manager {

std::string get_type_name_for_error(const layout_types::Any0_& value);

}  // namespace qel::fx::codebase_manager
