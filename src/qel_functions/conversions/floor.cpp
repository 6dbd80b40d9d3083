// floor: the largest integer not above a float, as an Int64 (saturating; NaN gives 0).
#include <cmath>
#include <cstring>

#include "fx/codebase_manager/compiled_method.hpp"
#include "layout_types/inline_number.hpp"
#include "qel_functions/operation_arguments.hpp"

QEL_COMPILED_METHOD(floor, f194012c9b8eb1a2d017, a666f0a434ba7d2d2800, Int_, (Float64_, data_flow_arg)) {
    double x;
    std::memcpy(&x, data_flow_arg.bytes.data() + 1, 8);
    return *qel::layout_types::int64_value(qel::qel_functions::saturating_i64(std::floor(x))).to_Int();
}
