// unix_time_to_time: Unix seconds, as a float or an integer of any width, to a time value.
#include <cstring>

#include "fx/codebase_manager/compiled_method.hpp"
#include "qel_functions/times/unix_time_to_time.hpp"

namespace qt = qel::qel_functions::times;

QEL_COMPILED_METHOD(unix_time_to_time, d296fde1ead6a6b951ec, ae79fff4d578e06d4a7e, Time_, (Float64_, unix_time)) {
    double t;
    std::memcpy(&t, unix_time.bytes.data() + 1, 8);
    return qel::layout_types::Time_::from_ticks(qt::unix_seconds_to_ticks(t));
}
QEL_COMPILED_METHOD(unix_time_to_time, d296fde1ead6a6b951ec, c96f90ab6ca14c5ee434, Time_, (Int_, unix_time)) {
    return qel::layout_types::Time_::from_ticks(qt::unix_integer_to_ticks(unix_time.to_i128()));
}
