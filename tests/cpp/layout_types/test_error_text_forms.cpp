#include "layout_types/error_text_forms.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace qel::layout_types;
using Bytes = std::vector<std::uint8_t>;

namespace {

// An error of type "Event" (a built-in name), with or without a UID, and its fields dict.
Bytes error_bytes(bool with_uid, const Bytes& fields_payload) {
    Bytes b = {74, static_cast<std::uint8_t>(with_uid ? 2 : 1), 0xb4, 0xe8, 0x59, 0xda, 0xed};
    if (with_uid) {
        const Bytes uid = {0x43, 0x65, 0x74, 0x36, 0xa6, 0x78, 0x64, 0x53, 0x25, 0x41};
        b.insert(b.end(), uid.begin(), uid.end());
    }
    b.push_back(36);
    b.push_back(static_cast<std::uint8_t>(fields_payload.size()));
    b.insert(b.end(), fields_payload.begin(), fields_payload.end());
    return b;
}

Bytes field(std::string_view key, std::string_view text) {
    Bytes b = {17, static_cast<std::uint8_t>(key.size())};
    b.insert(b.end(), key.begin(), key.end());
    b.push_back(17);
    b.push_back(static_cast<std::uint8_t>(text.size()));
    b.insert(b.end(), text.begin(), text.end());
    return b;
}

std::string repr_of(const Bytes& b) { return qel_value_from_pointer_no_copy(b.data()).repr(); }

}  // namespace

TEST(ErrorTextForms, OneLineWithAndWithoutIdentity) {
    Bytes two = field("a", "x");
    Bytes b = field("b", "y");
    two.insert(two.end(), b.begin(), b.end());
    EXPECT_EQ(repr_of(error_bytes(false, {})), "Error.Event()");
    EXPECT_EQ(repr_of(error_bytes(false, two)), "Error.Event(a='x', b='y')");
    EXPECT_EQ(repr_of(error_bytes(true, two)), "Error.Event('🍃-43657436a67864532541', a='x', b='y')");
    EXPECT_EQ(repr_of(error_bytes(true, {})), "Error.Event('🍃-43657436a67864532541')");
}

TEST(ErrorTextForms, LongErrorsPutOneFieldPerLine) {
    const std::string long_text(70, 'w');
    EXPECT_EQ(repr_of(error_bytes(false, field("what", long_text))),
              "Error.Event(\n  what='" + long_text + "'\n)");
    EXPECT_EQ(repr_of(error_bytes(true, field("what", long_text))),
              "Error.Event('🍃-43657436a67864532541',\n  what='" + long_text + "'\n)");
}
