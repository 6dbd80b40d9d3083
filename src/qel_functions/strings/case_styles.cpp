#include "qel_functions/strings/case_styles.hpp"

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include <vector>

#include <fmt/format.h>

#include "fx/codebase_manager/compiled_method.hpp"
#include "fx/type_store_manager/relation_types.hpp"
#include "kit/panic.hpp"
#include "layout_types/string_long.hpp"
#include "layout_types/string_short.hpp"
#include "qel_functions/measures/character_classes.hpp"
#include "various/graphemes.hpp"

namespace qel::qel_functions::strings {

namespace {

using qel::qel_functions::measures::every_code_point;

bool all_upper(std::string_view g) {
    return every_code_point(g, [](UChar32 c) { return static_cast<bool>(u_hasBinaryProperty(c, UCHAR_UPPERCASE)); });
}
bool all_lower(std::string_view g) {
    return every_code_point(g, [](UChar32 c) { return static_cast<bool>(u_hasBinaryProperty(c, UCHAR_LOWERCASE)); });
}
bool all_numeric(std::string_view g) {
    return every_code_point(g, [](UChar32 c) {
        const auto type = u_charType(c);
        return type == U_DECIMAL_DIGIT_NUMBER || type == U_LETTER_NUMBER || type == U_OTHER_NUMBER;
    });
}

bool is_ascii(std::string_view text) noexcept {
    for (char c : text)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

// Appends the mapped text; ASCII is mapped here, the rest through the root locale's full mapping.
void append_upper(std::string& out, std::string_view text) {
    if (is_ascii(text)) {
        for (char c : text) out.push_back(c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c);
        return;
    }
    icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<std::int32_t>(text.size())))
        .toUpper(icu::Locale::getRoot())
        .toUTF8String(out);
}
void append_lower(std::string& out, std::string_view text) {
    if (is_ascii(text)) {
        for (char c : text) out.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c);
        return;
    }
    icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<std::int32_t>(text.size())))
        .toLower(icu::Locale::getRoot())
        .toUTF8String(out);
}

bool is_one_of(std::string_view g, std::string_view singles) noexcept {
    return g.size() == 1 && singles.find(g[0]) != std::string_view::npos;
}

// Snake and kebab case differ only in which separators they know, what they write and whether a
// space or hyphen ends a word; everything else is this one walk.
std::string separated_case(std::string_view text, std::string_view separators, char joint, bool every_separator_ends_word) {
    std::string out;
    out.reserve(text.size() + 8);
    bool word = true;
    std::size_t index = 0;
    for (std::string_view g : various::grapheme_clusters(text)) {
        const bool ends_with_joint = !out.empty() && out.back() == joint;
        if (is_one_of(g, separators)) {
            if (!ends_with_joint) out.push_back(joint);
            if (every_separator_ends_word || g[0] == '_') word = false;
        } else if (all_upper(g)) {
            if (index > 0 && word && !ends_with_joint) out.push_back(joint);
            append_lower(out, g);
            word = false;
        } else {
            append_lower(out, g);
            word = true;
        }
        ++index;
    }
    return out;
}

}  // namespace

std::string upper_case(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    append_upper(out, text);
    return out;
}

std::string lower_case(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    append_lower(out, text);
    return out;
}

std::string camel_case(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    const bool shouting =
        every_code_point(text, [](UChar32 c) { return c == '_' || u_hasBinaryProperty(c, UCHAR_UPPERCASE); });
    if (shouting) {
        bool after_underscore = false;
        for (std::string_view g : various::grapheme_clusters(text)) {
            if (g == "_") {
                after_underscore = true;
                continue;
            }
            if (after_underscore) append_upper(out, g);
            else append_lower(out, g);
            after_underscore = false;
        }
        return out;
    }
    bool capitalise = false, started = false;
    for (std::string_view g : various::grapheme_clusters(text)) {
        if (is_one_of(g, " -_")) {
            capitalise = true;
            continue;
        }
        if (!started) append_lower(out, g);
        else if (capitalise) append_upper(out, g);
        else out.append(g);
        started = true;
        capitalise = false;
    }
    return out;
}

std::string pascal_case(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    bool capitalise = true, previous_lower = false;
    for (std::string_view g : various::grapheme_clusters(text)) {
        if (is_one_of(g, " -_")) {
            capitalise = true;
            previous_lower = false;
            continue;
        }
        const bool lower = all_lower(g);
        if (capitalise || (previous_lower && all_upper(g))) append_upper(out, g);
        else append_lower(out, g);
        capitalise = false;
        previous_lower = lower;
    }
    return out;
}

std::string snake_case(std::string_view text) { return separated_case(text, " -_", '_', false); }
std::string kebab_case(std::string_view text) { return separated_case(text, " _", '-', true); }

bool is_pascal_case(std::string_view text) {
    const auto graphemes = various::grapheme_clusters(text);
    if (graphemes.empty() || !all_upper(graphemes[0])) return false;
    bool letter_seen = false;
    for (std::size_t i = 1; i < graphemes.size(); ++i) {
        const std::string_view g = graphemes[i];
        if (all_upper(g) || all_lower(g)) letter_seen = true;
        else if (!letter_seen || !all_numeric(g)) return false;
    }
    return true;
}

bool is_kebab_case(std::string_view text) noexcept {
    if (text.empty() || text == "-") return true;
    std::size_t i = text[0] == '-' ? 1 : 0;
    const auto word_char = [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); };
    if (i >= text.size() || !word_char(text[i])) return false;
    for (++i; i < text.size(); ++i) {
        const char c = text[i];
        if (!word_char(c) && !(c == '-' && text[i - 1] != '-')) return false;
    }
    return true;
}

}  // namespace qel::qel_functions::strings

namespace strs = qel::qel_functions::strings;
using qel::layout_types::Bool_;
using qel::layout_types::String_;

// The short method answers in the short layout its signature promises; the few short texts whose
// upper-case form outgrows it are refused with the reason rather than cut.
QEL_COMPILED_METHOD(to_upper_case, 916a60a2ae17a30b25ba, 15bdce63901464bc905b, StringShort_,
                    (StringShort_, data_flow_arg)) {
    const std::string upper = strs::upper_case(data_flow_arg.as_str());
    auto s = qel::layout_types::StringShort_::new_(upper);
    if (!s)
        qel::panic(fmt::format("in 'to_upper_case': the upper-case form of this short string takes {} bytes, "
                               "more than a short string holds",
                               upper.size()));
    return *s;
}
QEL_COMPILED_METHOD(to_upper_case, 916a60a2ae17a30b25ba, 38a612113a63d16aac4c, String_, (String_, data_flow_arg)) {
    return String_::new_(strs::upper_case(data_flow_arg.as_str()));
}
// A long input keeps the long layout whatever the result's size.
QEL_COMPILED_METHOD(to_upper_case, 916a60a2ae17a30b25ba, 475d0924cc94818168ec, String_, (StringLong_, data_flow_arg)) {
    const auto long_form = qel::layout_types::StringLong_::new_(strs::upper_case(data_flow_arg.as_str()));
    return String_::from_layout_handle(2, long_form.bytes.data());
}
QEL_COMPILED_METHOD(to_lower_case, 1e4a3baae580320fbbba, ea111dc58958c04e08f3, String_, (String_, data_flow_arg)) {
    return String_::new_(strs::lower_case(data_flow_arg.as_str()));
}
QEL_COMPILED_METHOD(to_camel_case, 4caff7e30e36ac09d007, de8dc741e8532839dcb8, String_, (String_, data_flow_arg)) {
    return String_::new_(strs::camel_case(data_flow_arg.as_str()));
}
QEL_COMPILED_METHOD(to_pascal_case, a6cfe4049dc4f6d309ab, c1799d3b43f11ed2249a, String_, (String_, data_flow_arg)) {
    return String_::new_(strs::pascal_case(data_flow_arg.as_str()));
}
QEL_COMPILED_METHOD(to_snake_case, 89b1b0dcb83a875f70c0, 61e7ae83cc5c8cf2356c, String_, (String_, s)) {
    return String_::new_(strs::snake_case(s.as_str()));
}
QEL_COMPILED_METHOD(to_kebab_case, b6f6a8a8a34ea6af8ca0, 664140c0adbe5efe709b, String_, (String_, s)) {
    return String_::new_(strs::kebab_case(s.as_str()));
}
QEL_COMPILED_METHOD(is_pascal_case, 7a4af4c187d2c3a968fd, cb11924123aa904e1864, Bool_, (String_, s)) {
    return Bool_::from_native(strs::is_pascal_case(s.as_str()));
}
// The same rule the type store applies to entity-local and relation-type names.
QEL_COMPILED_METHOD(is_snake_case, 292f21007bb4083682b4, 5f1ae290baa72e05d0a4, Bool_, (String_, s)) {
    return Bool_::from_native(qel::fx::type_store_manager::is_snake_case_name(s.as_str()));
}
QEL_COMPILED_METHOD(is_kebab_case, 57f713b9c25d6a673833, d48225d45bff7f5740f0, Bool_, (String_, s)) {
    return Bool_::from_native(strs::is_kebab_case(s.as_str()));
}
