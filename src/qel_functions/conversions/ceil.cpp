// ceil: the smallest integer not below a float, as an Int64 (saturating; NaN gives 0).
#include <cmath>
#include <cstring>

#include "fx/codebase_manager/compiled_method.hpp"
#include "layout_types/inline_number.hpp"
#include "qel_functions/operation_arguments.hpp"

QEL_COMPILED_METHOD(ceil, 096dfef2321e1b0c4e33, 7c6602bf43c1cdbd42ed, Int_, (Float64_, data_flow_arg)) {
    double x;
    std::memcpy(&x, data_flow_arg.bytes.data() + 1, 8);
    return *qel::layout_types::int64_value(qel::qel_functions::saturating_i64(std::ceil(x))).to_Int();
}
