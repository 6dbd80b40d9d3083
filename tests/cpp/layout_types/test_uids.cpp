#include "layout_types/uids.hpp"

#include <gtest/gtest.h>

using namespace qel::layout_types;

TEST(Uids, PlatonicRoundTripAcceptsEitherCase) {
    auto uid = PlatonicUID_::new_("🍃-43657436A67864532541");
    ASSERT_TRUE(uid) << uid.error();
    EXPECT_EQ(uid->bytes[0], 0x43);
    EXPECT_EQ(uid->bytes[4], 0xa6);
    EXPECT_EQ(uid->to_string(), "🍃-43657436a67864532541");
    EXPECT_EQ(PlatonicUID_::new_(uid->to_string()), uid);
}

TEST(Uids, PlatonicRefusals) {
    struct Case { std::string in, error; };
    const Case cases[] = {
        {"", "Invalid format: UID must start with the emoji '🍃'"},
        {"43657436a67864532541", "Invalid format: UID must start with the emoji '🍃'"},
        {"🍃-4365743a67864532541", "Invalid length: UID must be of the form '🍃-43657436a67864532541'"},
        {"🍃x43657436a67864532541", "Invalid format: UID must have '-' character in the correct position"},
        {"🍃-4365743ga67864532541",
         "Error constructing valid UID: Invalid character 'g': all characters must be hex"},
        {"🍃-43657436a678645325é",
         "Error constructing valid UID: Invalid character 'é': all characters must be hex"},
    };
    for (const auto& c : cases) {
        auto r = PlatonicUID_::new_(c.in);
        ASSERT_FALSE(r) << c.in;
        EXPECT_EQ(r.error(), c.error);
    }
}

TEST(Uids, BareHex) {
    EXPECT_TRUE(PlatonicUID_::parse_bare_hex("43657436a67864532541"));
    EXPECT_EQ(PlatonicUID_::parse_bare_hex("🍃-43657436a67864532541").error(),
              "The input string must have exactly 20 hex characters. Input was: 🍃-43657436a67864532541");
    EXPECT_EQ(PlatonicUID_::parse_bare_hex("4365743-a67864532541").error(),
              "Invalid hex character pair: '3-'. The input was: 4365743-a67864532541");
    EXPECT_EQ(PlatonicUID_::parse_bare_hex("436\xC3\xA9" "436a67864532541").error(),
              "Failed to convert bytes to UTF-8 string. This should never happen for a hex string.");
}

TEST(Uids, Snapshot) {
    const std::string text = "🧊-43657436a67864532541-76485123054b8734ba43f932";
    auto s = SnapshotUID_::new_(text);
    ASSERT_TRUE(s) << s.error();
    EXPECT_EQ(s->to_string(), text);
    EXPECT_EQ(s->bytes[10], 0x76);
    EXPECT_EQ(SnapshotUID_::new_("").error(), "Invalid format: SnapshotUID must start with the emoji '🧊'");
    EXPECT_EQ(SnapshotUID_::new_("🧊-43657436a6786453254-176485123054b8734ba43f932").error(),
              "Invalid format: SnapshotUID must have '-' characters in the correct positions");
    EXPECT_EQ(SnapshotUID_::new_("🧊-43657436a67864532541-76485123054b8734ba43f93z").error(),
              "Error constructing valid SnapshotUID: Invalid character 'z': all characters must be hex");
}

TEST(Uids, HashTexts) {
    Hash32 h;
    for (int i = 0; i < 32; ++i) h[i] = static_cast<std::uint8_t>(i * 7);
    std::string v = value_hash_to_string(h), m = merkle_hash_to_string(h);
    EXPECT_EQ(parse_value_hash_string(v), h);
    EXPECT_EQ(parse_merkle_hash_string(m), h);
    EXPECT_FALSE(parse_value_hash_string(m));  // wrong emoji
    std::string upper = v;
    for (auto& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    upper.replace(0, 5, v.substr(0, 5));
    EXPECT_FALSE(parse_value_hash_string(upper));
    EXPECT_FALSE(parse_value_hash_string(v.substr(0, v.size() - 1)));
    EXPECT_FALSE(parse_value_hash_string(v + "0"));
}
