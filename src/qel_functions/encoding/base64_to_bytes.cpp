// base64_to_bytes and base64url_to_bytes: Base64 text back to bytes, refusing any text that is not
// the one canonical encoding (the URL-safe form may come with or without its padding).
#include <fmt/format.h>

#include "fx/codebase_manager/compiled_method.hpp"
#include "kit/panic.hpp"
#include "union_types/type_bytes.hpp"
#include "various/base64.hpp"

using qel::various::Base64Alphabet;
using qel::various::Base64Padding;

QEL_COMPILED_METHOD(base64_to_bytes, 1b83e3dbc93135e8a2ca, 239409344f8200b6cd36, Bytes_, (String_, s)) {
    auto decoded = qel::various::base64_decode(s.as_str(), Base64Alphabet::Standard, Base64Padding::Required);
    if (!decoded)
        qel::panic(fmt::format("input to 'base64_to_bytes' must be a valid base64 string: {}", decoded.error().to_string()));
    return qel::union_types::to_Bytes(*decoded);
}

QEL_COMPILED_METHOD(base64url_to_bytes, 5266123cd8407fc0b60a, 2856b04727a0caa00144, Bytes_, (String_, s)) {
    auto decoded = qel::various::base64_decode(s.as_str(), Base64Alphabet::UrlSafe, Base64Padding::Forbidden);
    if (!decoded) decoded = qel::various::base64_decode(s.as_str(), Base64Alphabet::UrlSafe, Base64Padding::Required);
    if (!decoded)
        qel::panic(
            fmt::format("input to 'base64url_to_bytes' must be a valid base64url string: {}", decoded.error().to_string()));
    return qel::union_types::to_Bytes(*decoded);
}
