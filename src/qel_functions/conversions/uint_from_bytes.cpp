// uint_from_bytes: a short byte string read as an unsigned little-endian number.
#include "fx/codebase_manager/compiled_method.hpp"
#include "layout_types/inline_number.hpp"
#include "qel_functions/conversions/unsigned_from_bytes.hpp"

QEL_COMPILED_METHOD(uint_from_bytes, 1b06d9abe94999ea8fe7, 79563439c58ac234696b, Int_, (BytesShort_, data_flow_arg)) {
    const auto data = qel::layout_types::Any0_::from(data_flow_arg).narrow<qel::layout_types::Bytes_>()->data_as_bytes();
    const std::uint64_t v = qel::qel_functions::conversions::unsigned_from_bytes(data, "uint_from_bytes");
    return *qel::layout_types::uint64_value(v).to_Int();
}
