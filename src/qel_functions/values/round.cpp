// round: a Float64 to the nearest Int64, halves away from zero; NaN gives 0 and values beyond
// the signed 64-bit range its minimum or maximum.
#include <cmath>
#include <cstring>

#include "fx/codebase_manager/compiled_method.hpp"
#include "layout_types/inline_number.hpp"
#include "qel_functions/operation_arguments.hpp"

QEL_COMPILED_METHOD(round, f9c37ec0d3369fe32916, cb6e403d369ffd3cb629, Int_, (Float64_, data_flow_arg)) {
    double x;
    std::memcpy(&x, data_flow_arg.bytes.data() + 1, 8);
    return *qel::layout_types::int64_value(qel::qel_functions::saturating_i64(std::round(x))).to_Int();
}
