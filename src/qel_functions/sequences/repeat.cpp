// repeat: an array of n copies of one value (an array stays one nested element).
#include <cstdint>
#include <cstring>

#include "fx/codebase_manager/compiled_method.hpp"
#include "qel_functions/sequences/repeat_sequence.hpp"
#include "various/memory/builders.hpp"

QEL_COMPILED_METHOD(repeat, f2a34dc53b08b78da74e, 90f111fbebd58fdd50d6, Array_, (Any0_, data_flow_arg), (Int32_, n)) {
    namespace mem = qel::various::memory;
    std::int32_t count;
    std::memcpy(&count, n.bytes.data() + 1, sizeof count);
    auto builder = mem::ArrayMut(qel::qel_functions::sequences::whole_result(data_flow_arg.to_bytes().size(), count));
    for (std::int32_t i = 0; i < count; ++i) builder = std::move(builder).append(data_flow_arg);
    return std::move(builder).freeze();
}
