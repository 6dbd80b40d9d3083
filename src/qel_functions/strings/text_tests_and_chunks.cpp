// Character-class tests of a text, its lines, and pieces of a fixed size of a text (grapheme
// clusters) or an array (elements).
#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <string_view>
#include <vector>

#include "fx/codebase_manager/compiled_method.hpp"
#include "layout_types/array_iterators.hpp"
#include "qel_functions/operation_arguments.hpp"
#include "qel_functions/printing/text_lines.hpp"
#include "qel_functions/measures/character_classes.hpp"
#include "various/graphemes.hpp"
#include "various/memory/builders.hpp"

namespace {

using qel::qel_functions::measures::every_code_point;

using qel::layout_types::Bool_;
namespace mem = qel::various::memory;

bool alphabetic_or_numeric(UChar32 c) {
    if (c < 0x80) return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (u_hasBinaryProperty(c, UCHAR_ALPHABETIC)) return true;
    const auto type = u_charType(c);
    return type == U_DECIMAL_DIGIT_NUMBER || type == U_LETTER_NUMBER || type == U_OTHER_NUMBER;
}

bool hex_digit(char c) noexcept {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

}  // namespace

QEL_COMPILED_METHOD(is_alphanumeric, ce0545164ff9bc0c8c1a, 6d899686c783d56f7ee0, Bool_, (String_, data_flow_arg)) {
    return Bool_::from_native(every_code_point(data_flow_arg.as_str(), alphabetic_or_numeric));
}
QEL_COMPILED_METHOD(is_word_chars, eb1127c0a1361b5b0f12, 92c279cc42993849b3f6, Bool_, (String_, data_flow_arg)) {
    const std::string_view text = data_flow_arg.as_str();
    return Bool_::from_native(!text.empty() &&
                              every_code_point(text, [](UChar32 c) { return c == '_' || alphabetic_or_numeric(c); }));
}
QEL_COMPILED_METHOD(is_hex, 5e65ff3deebf104de5ef, a662635e75fa6dcab6bb, Bool_, (String_, s)) {
    for (char c : s.as_str())
        if (!hex_digit(c)) return Bool_::from_native(false);
    return Bool_::from_native(true);
}

// A carriage return before the first line feed is kept: only the feed ends the line here.
QEL_COMPILED_METHOD(first_line, 248937e91d4924519fd0, 77d16a912a0280af6c2d, String_, (String_, s)) {
    const std::string_view text = s.as_str();
    return qel::layout_types::String_::new_(text.substr(0, text.find('\n')));
}
QEL_COMPILED_METHOD(split_lines, 90e01e3087a34af3801a, 0286e392228e2122b94c, Array_, (String_, data_flow_arg)) {
    auto builder = mem::ArrayMut(mem::Shelf::Default);
    for (std::string_view line : qel::qel_functions::printing::split_lines(data_flow_arg.as_str()))
        builder = std::move(builder).append(line);
    return std::move(builder).freeze();
}

// A size of 0 or below never completes a piece: the whole text is the one piece.
QEL_COMPILED_METHOD(chunk, ea07ba38139bf91cd1c3, a851a6cc3f62b4567417, Array_, (String_, data_flow_arg), (Int_, n)) {
    const std::int64_t size = qel::qel_functions::signed_64(n);
    const std::string_view text = data_flow_arg.as_str();
    auto builder = mem::ArrayMut(mem::Shelf::Default);
    if (text.empty()) return std::move(builder).freeze();
    if (size <= 0) return std::move(builder).append(text).freeze();
    qel::various::GraphemeBreaks breaks(text);
    std::size_t piece_start = 0;
    std::int64_t in_piece = 0;
    while (auto end = breaks.next()) {
        if (++in_piece == size) {
            builder = std::move(builder).append(text.substr(piece_start, *end - piece_start));
            piece_start = *end;
            in_piece = 0;
        }
    }
    if (piece_start < text.size()) builder = std::move(builder).append(text.substr(piece_start));
    return std::move(builder).freeze();
}
QEL_COMPILED_METHOD(chunk, ea07ba38139bf91cd1c3, fdf70a5695ef79c9dff4, Array_, (Array_, data_flow_arg), (Int_, n)) {
    const std::int64_t size = qel::qel_functions::signed_64(n);
    auto builder = mem::ArrayMut(mem::Shelf::Default);
    std::vector<qel::layout_types::Any0_> piece;
    qel::layout_types::ArrayIterator it = data_flow_arg.into_iter();
    while (auto e = it.next()) {
        piece.push_back(*e);
        if (size > 0 && static_cast<std::int64_t>(piece.size()) == size) {
            builder = std::move(builder).append(piece);
            piece.clear();
        }
    }
    if (!piece.empty()) builder = std::move(builder).append(piece);
    return std::move(builder).freeze();
}
