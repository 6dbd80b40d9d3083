#pragma once
// Text forms of strings: source text that the value notation reads back as the same string.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qel::union_types {

// The display form of a text at an indentation (two spaces a step), with the multi-line flag:
// under 80 bytes the one-line literal (false); with a line feed the indented block that
// `parse_indented_string` reads back (true); otherwise a parenthesised column of adjacent
// literals of at most 80 bytes each (true).
std::pair<std::string, bool> string_pretty_print(std::string_view text, std::size_t indentation);

// One line, quoted: single quotes unless the text has a single quote and no double quote; only
// tab, line feed, carriage return, backslash and (between single quotes) the single quote are
// escaped.
std::string format_python_string_literal(std::string_view text);

// Cuts a text into pieces of at most `limit` bytes, never inside a grapheme cluster; a piece
// also ends after a cluster holding a line feed. A cluster longer than the limit is a piece of
// its own. No piece is empty; the pieces concatenate to the text.
std::vector<std::string> split_into_compose_string(std::string_view text, std::size_t limit);

// Renders the lines of one multi-line text in order. A line of more than 80 bytes is cut as
// above and its pieces joined by the continuation marker, a line break and the indentation;
// the marker (the shortest run of 1 to 79 backslashes found nowhere in the whole text) is
// chosen at the first long line and kept for the later ones.
class LineRendering {
public:
    // Only the longest run of backslashes in the whole text is kept from it.
    LineRendering(std::string_view whole_text, std::size_t indentation);

    std::string render(std::string_view line);
    // The marker once a long line has chosen one.
    const std::optional<std::string>& marker() const noexcept { return marker_; }

private:
    std::size_t longest_backslash_run_;
    std::size_t indentation_;
    std::optional<std::string> marker_;
    std::string joiner_;
};

}  // namespace qel::union_types
