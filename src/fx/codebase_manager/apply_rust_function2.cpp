#include "fx/codebase_manager/apply_rust_function2.hpp"

namespace qel::fx::codebase_manager {

using layout_types::Any0Variant;

std::string get_type_name_for_error(const layout_types::Any0_& value) {
    switch (value.variant()) {
        case Any0Variant::Int8: case Any0Variant::Int32: case Any0Variant::Int64: case Any0Variant::Int128:
        case Any0Variant::UInt8: case Any0Variant::UInt32: case Any0Variant::UInt64: return "Int";
        case Any0Variant::Float32: case Any0Variant::Float64: return "Float";
        case Any0Variant::Bool: return "Bool";
        case Any0Variant::StringShort: case Any0Variant::StringMedium: case Any0Variant::StringLong: return "String";
        case Any0Variant::BytesShort: case Any0Variant::BytesMedium: case Any0Variant::BytesLong: return "Bytes";
        case Any0Variant::Array1: case Any0Variant::Array2: case Any0Variant::Array3: case Any0Variant::Array4:
        case Any0Variant::Array5: return "Array";
        case Any0Variant::Dict1: case Any0Variant::Dict2: case Any0Variant::Dict3: return "Dict";
        case Any0Variant::Set1: case Any0Variant::Set2: return "Set";
        case Any0Variant::Time: return "Time";
        case Any0Variant::Nil: return "Nil";
        default: break;
    }
    if (value.to_Type()) return "Type";
    switch (value.variant()) {
        case Any0Variant::ErrorWithUID: case Any0Variant::ErrorWithoutUID: return "Error";
        case Any0Variant::LazyValue: return "LazyValue";
        case Any0Variant::QelOpChain: return "QelOpChain";
        default: break;
    }
    const std::string printed = value.repr();
    if (auto paren = printed.find('('); paren != std::string::npos) return printed.substr(0, paren);
    return printed.size() < 30 ? printed : "Unknown";
}

}  // namespace qel::fx::codebase_manager
