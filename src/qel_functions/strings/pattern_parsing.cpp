// Texts read through the string-pattern types: one matching step (`nibble`), a whole text that
// must match completely (`parse2`, failing with a ParseError value), and the way back for line
// prefixes (`prefix_lines`).
#include <string>
#include <string_view>

#include <fmt/format.h>

#include "fx/codebase_manager/compiled_method.hpp"
#include "kit/panic.hpp"
#include "layout_types/string_patterns.hpp"
#include "qel_functions/printing/text_lines.hpp"
#include "various/memory/builders.hpp"
#include "various/memory/error_builder.hpp"

namespace {

using namespace qel::layout_types;
namespace mem = qel::various::memory;
using qel::qel_functions::printing::split_lines;

Any0_ nil() { return Any0_::from(Nil_{{7}}); }

Any0_ parse_error(const std::string& what) {
    return Any0_::from(mem::build_error_without_uid("ParseError", "what", what));
}

// At most the first 20 bytes of a text, for messages; a cut inside a character moves back to
// its start so that the message stays well-formed text.
std::string_view start_of(std::string_view text) noexcept {
    if (text.size() <= 20) return text;
    std::size_t cut = 20;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    return text.substr(0, cut);
}

template <class Match>
Array_ match_and_rest(const std::optional<Match>& match, std::string_view rest) {
    auto builder = mem::ArrayMut(mem::Shelf::Default);
    if (match) builder = std::move(builder).append(*match);
    else builder = std::move(builder).append(nil());
    return std::move(builder).append(rest).freeze();
}

Array_ nibbled(const Sequence_& tp, std::string_view text) {
    const auto n = nibble(tp, text);
    return match_and_rest(n.parsed, n.rest);
}
Array_ nibbled(const BoundedBy_& tp, std::string_view text) {
    const auto n = nibble(tp, text);
    return match_and_rest(n.parsed, n.rest);
}
Array_ nibbled(const EachLineStartsWith_& tp, std::string_view text) {
    const auto n = nibble(tp, text);
    return match_and_rest(n.parsed, n.rest);
}
Array_ nibbled(const Masked_& tp, std::string_view text) {
    const auto n = nibble(tp, text);
    return match_and_rest(n.parsed, n.rest);
}
Array_ nibbled(const AnnotatedType_& tp, std::string_view text) {
    const auto n = nibble(tp, text);
    return match_and_rest(n.parsed, n.rest);
}
// The match of a search is the text it skipped and what it found.
Array_ nibbled(const FindFirst_& tp, std::string_view text) {
    const auto n = nibble(tp, text);
    std::optional<Array_> found;
    if (n.parsed) found = mem::ArrayMut(mem::Shelf::Default).append(n.parsed->skipped).append(n.parsed->value).freeze();
    return match_and_rest(found, n.rest);
}

Any0_ parse_lines(std::string_view s, std::string_view prefix) {
    if (!s.starts_with(prefix))
        return parse_error(fmt::format("in parse2: string {} did not start with {}", start_of(s), start_of(prefix)));
    if (!s.empty() && s.back() == '\n') return parse_error("in parse2: string ends with a newline indicating an empty line");
    std::string out;
    out.reserve(s.size());
    for (std::string_view line : split_lines(s)) {
        if (!line.starts_with(prefix))
            return parse_error(fmt::format("in parse2: line '{}' did not start with '{}'", line, prefix));
        out.append(line.substr(prefix.size()));
        out.push_back('\n');
    }
    if (!out.empty()) out.pop_back();
    return to_any0(String_::new_(out));
}

}  // namespace

QEL_COMPILED_METHOD(parse2, 4cd382073de8cb856806, 38db11bb60f712ddf496, Any0_, (String_, s), (Sequence_, tp)) {
    const std::string_view text = s.as_str();
    const auto n = nibble(tp, text);
    if (!n.parsed)
        return parse_error(fmt::format("in parse2 for Sequence_: string {} did not match sequence", start_of(text)));
    if (!n.rest.empty())
        return parse_error(fmt::format("in parse2 for Sequence_: string {} did not matched sequence, but there was more left",
                                       start_of(text)));
    return to_any0(*n.parsed);
}
QEL_COMPILED_METHOD(parse2, 4cd382073de8cb856806, 4663adafe94442d37c4d, Any0_, (Array_, arr), (Sequence_, tp)) {
    const auto n = nibble_array(tp, arr);
    if (!n.parsed)
        return parse_error(
            fmt::format("in parse2 for Sequence_: array of length {} did not match sequence pattern", arr.length()));
    if (const auto left = n.rest.length(); left != 0)
        return parse_error(fmt::format(
            "in parse2 for Sequence_: array matched sequence pattern, but {} elements were left unconsumed", left));
    return *n.parsed;
}
QEL_COMPILED_METHOD(parse2, 4cd382073de8cb856806, 924b12a64a1dc809f4dc, Any0_, (String_, s), (BoundedBy_, tp)) {
    const std::string_view text = s.as_str();
    const auto n = nibble(tp, text);
    if (!n.parsed)
        return parse_error(fmt::format("in parse2 for BoundedBy_: string {} did not match bounded_by", start_of(text)));
    if (!n.rest.empty())
        return parse_error(fmt::format(
            "in parse2 for BoundedBy_: string {} did not matched bounded_by, but there was more left", start_of(text)));
    return to_any0(*n.parsed);
}
// Lines end at "\n" (a "\r" before it belongs to the break), and a final "\n" would stand for an
// empty last line that has no prefix: refused.
QEL_COMPILED_METHOD(parse2, 4cd382073de8cb856806, e3bd9a7fda8112459dc1, Any0_, (String_, s), (EachLineStartsWith_, tp)) {
    return parse_lines(s.as_str(), tp.prefix().as_str());
}

QEL_COMPILED_METHOD(nibble, de5c9c5f5a12b14b934c, 3d904f40773cd7710a07, Array_, (String_, data), (Sequence_, tp)) {
    return nibbled(tp, data.as_str());
}
QEL_COMPILED_METHOD(nibble, de5c9c5f5a12b14b934c, 8105f66674f8a0fcd806, Array_, (String_, data), (FindFirst_, tp)) {
    return nibbled(tp, data.as_str());
}
QEL_COMPILED_METHOD(nibble, de5c9c5f5a12b14b934c, 969cc3715e77879067d1, Array_, (String_, data), (EachLineStartsWith_, tp)) {
    return nibbled(tp, data.as_str());
}
QEL_COMPILED_METHOD(nibble, de5c9c5f5a12b14b934c, d07dd431cfe3a1839f97, Array_, (String_, data), (BoundedBy_, tp)) {
    return nibbled(tp, data.as_str());
}
QEL_COMPILED_METHOD(nibble, de5c9c5f5a12b14b934c, d9cdd9cdd0d72d0ae252, Array_, (String_, data), (Masked_, tp)) {
    return nibbled(tp, data.as_str());
}
QEL_COMPILED_METHOD(nibble, de5c9c5f5a12b14b934c, ef4e363dd1ca7ed3fc37, Array_, (String_, data), (AnnotatedType_, tp)) {
    return nibbled(tp, data.as_str());
}
// Repetition is not matched yet: the matcher stops the call.
QEL_COMPILED_METHOD(nibble, de5c9c5f5a12b14b934c, 3c621ed7175700186855, Array_, (String_, data), (Repeated_, tp)) {
    nibble(tp, data.as_str());
}
QEL_COMPILED_METHOD(nibble, de5c9c5f5a12b14b934c, f1a034189e37ea61dd87, Array_, (String_, data), (Type_, tp)) {
    const Any0_ type = to_any0(tp);
    const std::string_view text = data.as_str();
    if (auto p = type.as<EachLineStartsWith_>()) return nibbled(*p, text);
    if (auto p = type.as<FindFirst_>()) return nibbled(*p, text);
    if (auto p = type.as<Masked_>()) return nibbled(*p, text);
    if (auto p = type.as<Repeated_>()) nibble(*p, text);
    if (auto p = type.as<AnnotatedType_>()) return nibbled(*p, text);
    if (auto p = type.as<Sequence_>()) return nibbled(*p, text);
    if (auto p = type.as<BoundedBy_>()) return nibbled(*p, text);
    qel::panic(fmt::format("💥 'nibble' is not implemented for type {}", type_debug_text(type)));
}

QEL_COMPILED_METHOD(prefix_lines, 380c74086736ff37eea3, 9a9e850d5ddb645ddbae, String_, (String_, data),
                    (EachLineStartsWith_, tp)) {
    const std::string_view text = data.as_str();
    const String_ prefix_value = tp.prefix();
    const std::string_view prefix = prefix_value.as_str();
    std::string out;
    for (std::string_view line : split_lines(text)) {
        out.append(prefix);
        out.append(line);
        out.push_back('\n');
    }
    if (text.ends_with('\n')) out.append(prefix);
    else if (!out.empty()) out.pop_back();
    return String_::new_(out);
}
