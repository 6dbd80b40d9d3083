// to_base64 and to_base64url: a byte string as Base64 text, the standard alphabet padded with "="
// or the URL-safe alphabet without padding.
#include "fx/codebase_manager/compiled_method.hpp"
#include "union_types/type_string.hpp"
#include "various/base64.hpp"

namespace {

using namespace qel::layout_types;
using qel::various::Base64Alphabet;
using qel::various::Base64Padding;

String_ standard_text(const Bytes_& b) {
    return qel::union_types::to_String(qel::various::base64_encode(b.data_as_bytes(), Base64Alphabet::Standard,
                                                                   Base64Padding::Required));
}

template <class L>
String_ standard_text_of(const L& b) {
    return standard_text(*Any0_::from(b).template narrow<Bytes_>());
}

}  // namespace

QEL_COMPILED_METHOD(to_base64, 70f146520358ac2b0f8c, a4d431ebaad7cf272c50, String_, (BytesShort_, b)) {
    return standard_text_of(b);
}
QEL_COMPILED_METHOD(to_base64, 70f146520358ac2b0f8c, 51492921af1cba02b47e, String_, (BytesMedium_, b)) {
    return standard_text_of(b);
}
QEL_COMPILED_METHOD(to_base64, 70f146520358ac2b0f8c, 36d7ca1ec80e50d205ce, String_, (BytesLong_, b)) {
    return standard_text_of(b);
}
QEL_COMPILED_METHOD(to_base64, 70f146520358ac2b0f8c, 6cae8a69675d8db38243, String_, (Bytes_, b)) {
    return standard_text(b);
}

QEL_COMPILED_METHOD(to_base64url, 14766260f7e8f5a76d02, a1e70ba3368816e2fa96, String_, (Bytes_, b)) {
    return qel::union_types::to_String(
        qel::various::base64_encode(b.data_as_bytes(), Base64Alphabet::UrlSafe, Base64Padding::Forbidden));
}
