#include "layout_types/layout_handle.hpp"
#include "kit/panic.hpp"

namespace qel::layout_types {

const std::uint8_t* copy_to_shelf(ValueBytes) { panic("not yet implemented"); }

}  // namespace qel::layout_types
