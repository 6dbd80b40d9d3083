#include "layout_types/errors.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "layout_types/container_walkers.hpp"
#include "various/memory/builders.hpp"

using namespace qel::layout_types;
namespace mem = qel::various::memory;

namespace {

ErrorType_ foo() { return *ErrorType_::new_("Foo"); }

Dict_ no_fields() { return mem::DictMut(mem::Shelf::Default).freeze(); }
Dict_ one_field(std::string_view key, std::string_view text) {
    return mem::DictMut(mem::Shelf::Default).insert(key, text).freeze();
}

std::vector<std::string> lines_of(const std::string& box) {
    std::vector<std::string> lines;
    std::size_t pos = 1;  // after the leading newline
    while (pos <= box.size()) {
        std::size_t nl = box.find('\n', pos);
        if (nl == std::string::npos) nl = box.size();
        lines.push_back(box.substr(pos, nl - pos));
        pos = nl + 1;
    }
    return lines;
}

// The text without its colour sequences (ESC, "[", digits, "m").
std::string without_colours(std::string_view s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\x1b') {
            i = s.find('m', i);
            continue;
        }
        out += s[i];
    }
    return out;
}

}  // namespace

TEST(ErrorValues, LayoutsOfTheTypeAndBothErrors) {
    const ErrorType_ t = foo();
    EXPECT_EQ(t.bytes[0], 60);
    EXPECT_EQ(t.pretty_print(), "Error.Foo");
    EXPECT_EQ(Any0_::from(t).repr(), "Error.Foo");

    const ErrorWithoutUID_ e = ErrorWithoutUID_::new_(t, no_fields());
    auto b = e.to_bytes();
    std::vector<std::uint8_t> expected = {74, 1, t.bytes[1], t.bytes[2], t.bytes[3], t.bytes[4], t.bytes[5], 36, 0};
    EXPECT_EQ(std::vector<std::uint8_t>(b.begin(), b.end()), expected);
    EXPECT_EQ(e.error_type().to_bytes()[5], t.bytes[5]);

    auto u = ErrorWithUID_::new_(t, "🍃-" + std::string(20, 'A'), one_field("what", "x"));
    ASSERT_TRUE(u.has_value());
    EXPECT_EQ(u->uid(), "🍃-" + std::string(20, 'a'));
    EXPECT_EQ(u->pretty_print(0, false).first, "Error.Foo('🍃-aaaaaaaaaaaaaaaaaaaa', what='x')");
    EXPECT_EQ(u->get("what")->repr(), "'x'");
    EXPECT_FALSE(u->get("missing").has_value());

    auto either = Any0_::from(*u).narrow<Error_>();
    auto keys = either->keys();
    EXPECT_EQ(keys.next()->repr(), "'what'");
    EXPECT_FALSE(keys.next().has_value());
    EXPECT_EQ(either->error_type().bytes, t.bytes);
}

TEST(ErrorValues, UidTextsAreCheckedInOrder) {
    const std::string leaf = "🍃-";
    struct Case {
        std::string text;
        std::string for_builder;  // ErrorWithUID_::new_
        std::string for_check;    // is_platonic_uid
    };
    const std::string length = "The input string must have exactly 22 characters. Input was: ";
    const std::string prefix = "The input string must start with '🍃-'. Input was: ";
    const std::vector<Case> cases = {
        {leaf + std::string(19, '0'), length, length},
        {leaf + std::string(21, '0'), length, length},
        {"🗿-" + std::string(20, '0'), prefix, prefix},
        // 22 characters that take more bytes than 25: the length text, not the prefix text.
        {"🗿🗿" + std::string(20, '0'), length, length},
        {leaf + "zz" + std::string(18, '0'), "ErrorType: Could not convert hex characters to byte",
         "The input string must be a valid hex string. Input was: "},
        {leaf + std::string(19, '0') + "g", "ErrorType: Could not convert hex characters to byte",
         "The input string must be a valid hex string. Input was: "},
    };
    for (const Case& c : cases) {
        auto built = ErrorWithUID_::new_(foo(), c.text, no_fields());
        ASSERT_FALSE(built.has_value()) << c.text;
        const bool echoes = c.for_builder.ends_with(": ");
        EXPECT_EQ(built.error(), echoes ? c.for_builder + c.text : c.for_builder);
        auto checked = is_platonic_uid(c.text);
        ASSERT_FALSE(checked.has_value());
        EXPECT_EQ(checked.error(), c.for_check + c.text);
    }
    EXPECT_TRUE(is_platonic_uid(leaf + "0123456789abcdefABCD").has_value());
}

TEST(ErrorValues, ValueLevelCallChecksFieldsBeforeTheUid) {
    const ErrorType_ t = foo();
    auto args = [](std::vector<Any0_> v) { return mem::array_from_iter(v); };
    const Dict_ bad = one_field("x__", "1");
    const Any0_ number = Any0_::from(Int64_{{static_cast<std::uint8_t>(HeaderCode::Int64), 7}});

    auto r = t.construct(args({number, number}), no_fields());
    EXPECT_EQ(r.error(), "ErrorType can only be called with a UID as a single positional argument. It was called "
                         "with multiple positional arguments.");
    r = t.construct(args({number}), bad);
    EXPECT_EQ(r.error(), "Invalid field name 'x__': field names can have at most one trailing underscore");
    r = t.construct(args({number}), no_fields());
    EXPECT_EQ(r.error(), "ErrorType UID must be a String");

    r = t.construct(args({}), one_field("what", "w"));
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->repr(), "Error.Foo(what='w')");

    const Any0_ hash_text = to_any0(String_::new_("🗿-" + std::string(64, 'c')));
    r = t.construct(args({hash_text}), no_fields());
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->variant(), Any0Variant::QelValueHash);
    auto hb = r->to_bytes();
    EXPECT_EQ(hb[1], 3);
    EXPECT_EQ(hb[2], t.bytes[1]);
    EXPECT_EQ(hb[8], 0xcc);

    r = t.construct(args({to_any0(String_::new_("🍃-" + std::string(20, 'z')))}), no_fields());
    EXPECT_EQ(r.error(), "The input string must be a valid hex string. Input was: 🍃-" + std::string(20, 'z'));
    r = t.construct(args({to_any0(String_::new_("🍃-" + std::string(20, '1')))}), no_fields());
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->variant(), Any0Variant::ErrorWithUID);
}

TEST(ErrorBox, VisibleWidths) {
    const std::vector<std::pair<std::string, std::size_t>> cases = {
        {"", 0}, {"abc", 3}, {"⚠️", 3}, {"📍", 2}, {"✅", 2}, {"─", 1}, {"•", 1}, {"é", 1}, {"🍃-x", 4},
    };
    for (const auto& [text, width] : cases) EXPECT_EQ(visible_width(text), width) << text;
    EXPECT_EQ(make_box_line("ab", 2), "│ab" + std::string(138, ' ') + "│");
    EXPECT_EQ(make_box_line(std::string(150, 'x'), 150), "│" + std::string(150, 'x') + "│");
}

TEST(ErrorBox, ErrorWithoutFieldsIsFourLines) {
    const std::string box = ErrorWithoutUID_::new_(foo(), no_fields()).fancy_format();
    ASSERT_TRUE(box.starts_with("\n╭───"));
    auto lines = lines_of(box);
    ASSERT_EQ(lines.size(), 4u);
    for (const auto& line : lines) EXPECT_EQ(visible_width(without_colours(line)), 142u) << line;
    EXPECT_EQ(without_colours(lines[0]), "╭─── Error.Foo " + [] {
        std::string s;
        for (int i = 0; i < 140 - 14; ++i) s += "─";
        return s;
    }() + "╮");
    EXPECT_EQ(lines[3].substr(0, 3), "╰");
}

TEST(ErrorBox, LongWordsAreCutAndLongValuesShortened) {
    // "what": P = 2 + 4 + 5 = 11, so W = 127 and a cut word keeps 124 characters.
    auto box = lines_of(ErrorWithoutUID_::new_(foo(), one_field("what", std::string(300, 'a'))).fancy_format());
    ASSERT_EQ(box.size(), 5u);
    EXPECT_EQ(without_colours(box[2]), "│  📍 what: " + std::string(124, 'a') + "..." + std::string(2, ' ') + "│");

    std::string many;
    for (int i = 0; i < 250; ++i) many += "line " + std::to_string(i) + "\n";
    box = lines_of(ErrorWithoutUID_::new_(foo(), one_field("message", many)).fancy_format());
    ASSERT_EQ(box.size(), 4u + 200u);  // top, empty, 199 lines and the note, empty, bottom
    EXPECT_EQ(without_colours(box[200]), "│" + std::string(14, ' ') + "line 198" + std::string(118, ' ') + "│");
    EXPECT_EQ(without_colours(box[201]),
              "│" + std::string(14, ' ') + "... (51 more lines)" + std::string(140 - 14 - 19, ' ') + "│");
    EXPECT_NE(box[201].find("\x1b[90m"), std::string::npos);
    for (const auto& line : box) EXPECT_EQ(visible_width(without_colours(line)), 142u);
}

TEST(ErrorBox, WrappingDropsBlankLinesAndSpaceRuns) {
    std::string words;
    for (int i = 0; i < 500; ++i) words += "word" + std::to_string(i % 7) + (i % 5 ? " " : "   ");
    auto two = mem::DictMut(mem::Shelf::Default).insert("hint", "a  b\n\n   \n c").insert("line", words).insert("linex", "v").freeze();
    auto box = lines_of(ErrorWithoutUID_::new_(foo(), two).fancy_format());
    const std::string hint_first = without_colours(box[2]);
    EXPECT_TRUE(hint_first.starts_with("│  💡 hint: a b ")) << hint_first;
    EXPECT_TRUE(without_colours(box[3]).starts_with("│" + std::string(11, ' ') + "c ")) << box[3];
    EXPECT_EQ(without_colours(box[4]), make_box_line("", 0));
    EXPECT_TRUE(without_colours(box[5]).starts_with("│  📏 line: word0 word1")) << box[5];
    std::size_t continuation = 0;
    for (std::size_t i = 6; i + 4 < box.size(); ++i, ++continuation) {
        const std::string plain = without_colours(box[i]);
        EXPECT_TRUE(plain.starts_with("│" + std::string(11, ' ') + "word")) << plain;
        EXPECT_EQ(plain.find("  w", 14), std::string::npos) << plain;
    }
    EXPECT_GT(continuation, 20u);
    EXPECT_TRUE(without_colours(box[box.size() - 3]).starts_with("│  • linex: v")) << box[box.size() - 3];
    for (const auto& line : box) EXPECT_EQ(visible_width(without_colours(line)), 142u) << line;
}

TEST(ErrorBox, IdentityIsNotShown) {
    const Dict_ fields = one_field("path", "/tmp/x");
    auto with_uid = ErrorWithUID_::new_(foo(), "🍃-" + std::string(20, '7'), fields);
    const std::string plain = ErrorWithoutUID_::new_(foo(), fields).fancy_format();
    EXPECT_EQ(with_uid->fancy_format(), plain);
    EXPECT_EQ(Any0_::from(*with_uid).narrow<Error_>()->fancy_format(), plain);
    EXPECT_NE(plain.find("📂 \x1b[37mpath\x1b[0m: \x1b[36m/tmp/x\x1b[0m"), std::string::npos);
}
