#pragma once
// FX.CurrentTime: the system clock's present time as a Time value.
#include "layout_types/any0.hpp"

namespace qel::fx::time {

layout_types::Any0_ current_time_handler(const layout_types::Entity_& entity);

}  // namespace qel::fx::time
