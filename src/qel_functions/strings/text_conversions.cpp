// Conversions between byte strings, texts and identifiers: hexadecimal text, UTF-8 decoding, a
// value's encoding hidden in variation selectors behind one visible character, and the UID of a
// compiled method read back from its symbol name.
#include <optional>
#include <string>
#include <string_view>

#include "fx/codebase_manager/compiled_method.hpp"
#include "layout_types/bytes_long.hpp"
#include "layout_types/bytes_medium.hpp"
#include "layout_types/bytes_short.hpp"
#include "various/memory/writable.hpp"
#include "various/utf8.hpp"
#include "kit/utf8.hpp"

namespace {

using qel::layout_types::Any0_;
using qel::layout_types::String_;
using qel::layout_types::ValueBytes;

String_ hex_text(ValueBytes bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out(bytes.size() * 2, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        out[2 * i] = kDigits[bytes[i] >> 4];
        out[2 * i + 1] = kDigits[bytes[i] & 15];
    }
    return String_::new_(out);
}

using qel::kit::append_utf8;

constexpr std::string_view kMethodPrefix = "qel_method_";
constexpr std::string_view kMethodSuffix = "_547665765756";

std::optional<std::string_view> method_uid_digits(std::string_view s) noexcept {
    if (s.size() != kMethodPrefix.size() + 20 + kMethodSuffix.size() || !s.starts_with(kMethodPrefix) ||
        !s.ends_with(kMethodSuffix))
        return std::nullopt;
    const std::string_view digits = s.substr(kMethodPrefix.size(), 20);
    for (char c : digits)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))) return std::nullopt;
    return digits;
}

}  // namespace

QEL_COMPILED_METHOD(to_hex, 6ce99736b85c643dd170, 5396087d218859bd6796, String_, (Bytes_, b)) {
    return hex_text(b.data_as_bytes());
}
QEL_COMPILED_METHOD(to_hex, 6ce99736b85c643dd170, b6b7d7f223bdd080936e, String_, (BytesShort_, data_flow_arg)) {
    return hex_text(data_flow_arg.data_as_bytes());
}
QEL_COMPILED_METHOD(to_hex, 6ce99736b85c643dd170, 797319957fe15a4871b5, String_, (BytesMedium_, data_flow_arg)) {
    return hex_text(data_flow_arg.data_as_bytes());
}
QEL_COMPILED_METHOD(to_hex, 6ce99736b85c643dd170, b0cbfc8bccdaa311fd5c, String_, (BytesLong_, data_flow_arg)) {
    return hex_text(data_flow_arg.data_as_bytes());
}

// Bytes that are no UTF-8 answer with a fixed text, not an error value.
QEL_COMPILED_METHOD(decode_utf8, eb78b735270f825ee37b, 4afd102d29985db7a725, String_, (Bytes_, data_flow_arg)) {
    const ValueBytes bytes = data_flow_arg.data_as_bytes();
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (!qel::various::is_valid_utf8(text)) return String_::new_("ERROR: Invalid UTF-8 bytes");
    return String_::new_(text);
}

// Bytes 0..15 are U+FE00..U+FE0F, bytes 16..255 are U+E0100..U+E01EF: invisible after the one
// character shown.
QEL_COMPILED_METHOD(encode_value_in_emoji, f269a96457acca618248, 9436426f182f13837e3c, String_, (Any0_, value),
                    (String_, emoji)) {
    const std::string_view shown = emoji.as_str();
    if (shown.empty()) return String_::new_("");
    const ValueBytes bytes = value.to_bytes();
    std::string out(shown.substr(0, std::max<std::size_t>(1, qel::various::utf8_sequence_length(shown))));
    out.reserve(out.size() + 4 * bytes.size());
    for (std::uint8_t byte : bytes) append_utf8(out, byte < 16 ? 0xFE00 + byte : 0xE0100 + (byte - 16));
    return String_::new_(out);
}

QEL_COMPILED_METHOD(extract_uid_from_qel_method_name, e730425768b2210be0b5, b24dd68159d25e45d922, Any0_, (String_, s)) {
    const auto digits = method_uid_digits(s.as_str());
    if (!digits) return Any0_::from(qel::layout_types::Nil_{{7}});
    return qel::layout_types::to_any0(String_::new_("\U0001F343-" + std::string(*digits)));
}
