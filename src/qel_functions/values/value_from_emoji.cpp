// value_from_emoji: a value whose encoding travels as Unicode variation selectors after a
// leading character (U+FE00..U+FE0F carry 0 to 15, U+E0100..U+E01EF carry 16 to 255). The
// leading character and any other character carry nothing. The bytes come from a text anyone
// may write, so they pass the decoder for untrusted bytes.
#include <string>
#include <vector>

#include "fx/codebase_manager/compiled_method.hpp"
#include "kit/panic.hpp"
#include "various/bytes_to_qel_value.hpp"

namespace qel::qel_functions::values {

std::vector<std::uint8_t> emoji_bytes(std::string_view text) {
    std::vector<std::uint8_t> out;
    bool leading = true;
    for (std::size_t i = 0; i < text.size();) {
        const auto c0 = static_cast<unsigned char>(text[i]);
        const std::size_t n = c0 < 0x80 ? 1 : c0 < 0xE0 ? 2 : c0 < 0xF0 ? 3 : 4;
        char32_t c = n == 1 ? c0 : n == 2 ? c0 & 0x1F : n == 3 ? c0 & 0x0F : c0 & 0x07;
        for (std::size_t j = 1; j < n && i + j < text.size(); ++j) c = (c << 6) | (static_cast<unsigned char>(text[i + j]) & 0x3F);
        i += n;
        if (leading) {
            leading = false;
            continue;
        }
        if (c >= 0xFE00 && c <= 0xFE0F) out.push_back(static_cast<std::uint8_t>(c - 0xFE00));
        else if (c >= 0xE0100 && c <= 0xE01EF) out.push_back(static_cast<std::uint8_t>(c - 0xE0100 + 16));
    }
    return out;
}

}  // namespace qel::qel_functions::values

QEL_COMPILED_METHOD(value_from_emoji, 4ae831f3172d52bddcbf, 5551054dc3bab8544d48, Any0_, (String_, encoded_emoji)) {
    const std::vector<std::uint8_t> bytes = qel::qel_functions::values::emoji_bytes(encoded_emoji.as_str());
    // The text bounds everything: no more bytes, levels or values than it carries.
    const qel::various::BinaryDecodeLimits limits{bytes.size(), 256, bytes.size()};
    auto value = qel::various::bytes_to_qel_value_nested_checked(bytes, limits);
    if (!value) qel::panic("emoji bytes did not contain a serialized Qel value: " + value.error().to_string());
    return *value;
}
