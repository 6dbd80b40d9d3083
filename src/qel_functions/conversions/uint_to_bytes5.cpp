// uint_to_bytes5: the low 40 bits of a non-negative integer as five bytes, least significant
// first (higher bits are dropped: five bytes is the width callers store).
#include "fx/codebase_manager/compiled_method.hpp"
#include "kit/panic.hpp"
#include "qel_functions/operation_arguments.hpp"

QEL_COMPILED_METHOD(uint_to_bytes5, 9b3c0ab7834eae6765ab, 66e3bc7acc758af3bfa0, BytesShort_, (Int_, data_flow_arg)) {
    const __int128 v = data_flow_arg.to_i128();
    if (v < 0 || (v >> 64) != 0) qel::panic_unwrap_none();
    const auto u = static_cast<std::uint64_t>(v);
    std::uint8_t five[5];
    for (int i = 0; i < 5; ++i) five[i] = static_cast<std::uint8_t>(u >> (8 * i));
    return qel::qel_functions::bytes_short(five);
}
