// string_to_bytes: the UTF-8 bytes of a text as a byte string.
#include "fx/codebase_manager/compiled_method.hpp"
#include "union_types/type_bytes.hpp"

QEL_COMPILED_METHOD(string_to_bytes, f75b68dc72fe9e459af8, bda5c96ed3f40e154f57, Bytes_, (String_, s)) {
    const std::string_view text = s.as_str();
    return qel::union_types::to_Bytes({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}
