#include "qel_functions/times/to_time.hpp"

#include "kit/panic.hpp"

namespace qel::qel_functions::times {

// The date-time formats come with the text formats; until then every text stops here.
layout_types::Any0_ to_time(const layout_types::String_&) { panic("not yet implemented"); }

}  // namespace qel::qel_functions::times
