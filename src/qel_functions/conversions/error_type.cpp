// error_type: the error type of an error value or of a refined error type.
#include <fmt/format.h>

#include <cstring>

#include "fx/codebase_manager/compiled_method.hpp"
#include "kit/panic.hpp"

namespace {

using namespace qel::layout_types;

// All three layouts carry the token right after their two header bytes.
ErrorType_ type_at(const std::uint8_t* p) {
    ErrorType_ t{};
    t.bytes[0] = 60;
    std::memcpy(t.bytes.data() + 1, p + 2, 5);
    return t;
}

}  // namespace

QEL_COMPILED_METHOD(error_type, 80c4093ff02fdfb84438, 3459c89cb1052ab9c22e, ErrorType_, (Any0_, data_flow_arg)) {
    switch (data_flow_arg.variant()) {
    case Any0Variant::ErrorWithoutUID:
    case Any0Variant::ErrorWithUID:
    case Any0Variant::RefinedErrorType: return type_at(data_flow_arg.to_bytes().data());
    default:
        qel::panic(fmt::format("called 'error_type' QelOp on something that is not an Error. Got a {}",
                               debug_form(data_flow_arg)));
    }
}
QEL_COMPILED_METHOD(error_type, 80c4093ff02fdfb84438, 1228afc464bcd58c8ad1, ErrorType_, (Error_, err)) {
    return type_at(err.to_bytes().data());
}
QEL_COMPILED_METHOD(error_type, 80c4093ff02fdfb84438, 6f539549058b1b4410ee, ErrorType_, (ErrorWithoutUID_, err)) {
    return type_at(err.ptr());
}
QEL_COMPILED_METHOD(error_type, 80c4093ff02fdfb84438, d4402d564422f02b930b, ErrorType_, (ErrorWithUID_, err)) {
    return type_at(err.ptr());
}
QEL_COMPILED_METHOD(error_type, 80c4093ff02fdfb84438, 684773ebfd07c6b3f32d, ErrorType_, (RefinedErrorType_, err)) {
    return type_at(err.to_bytes().data());
}
