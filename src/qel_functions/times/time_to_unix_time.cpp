// time_to_unix_time: a time back to Unix seconds as a float, undoing the leap-second offset that
// unix_time_to_time adds, so that whole Unix seconds come back exactly.
#include <array>
#include <cstdint>
#include <cstring>

#include "fx/codebase_manager/compiled_method.hpp"
#include "qel_functions/operation_arguments.hpp"

namespace {

// Each threshold of the leap-second table less its row number (1 for the newest): the last
// second on the time scale, shifted by the offsets before it, that still lies before the step.
constexpr std::array<std::int64_t, 28> kShiftedThresholds = {
    1483228798, 1435708797, 1341100796, 1230767995, 1136073594, 915148793, 867715192,
    820454391,  773020790,  741484789,  709948788,  662687987,  631151986, 567993585,
    489023984,  425865583,  394329582,  362793581,  315532780,  283996779, 252460778,
    220924777,  189302376,  157766375,  126230374,  94694373,   78796772,  63071971,
};

}  // namespace

QEL_COMPILED_METHOD(time_to_unix_time, fe64eee30547d75647ef, 2d6674dfdd842ef59f0c, Float64_, (Time_, t)) {
    const double s = static_cast<double>(t.to_underlying_i64()) / 100'000'000.0;
    const std::int64_t whole = qel::qel_functions::saturating_i64(s);  // truncates toward zero
    std::size_t correction = kShiftedThresholds.size();
    for (std::size_t i = 0; i < kShiftedThresholds.size(); ++i)
        if (whole > kShiftedThresholds[i]) {
            correction = i;
            break;
        }
    const double seconds = s + static_cast<double>(correction);
    qel::layout_types::Float64_ out;
    out.bytes[0] = 16;
    std::memcpy(out.bytes.data() + 1, &seconds, 8);
    return out;
}
