#pragma once
// The text diff: sequences of tokens (interned lines, or byte values) compared by the histogram
// or the Myers algorithm. A diff is a pair of change marks, one per token of each side; the
// unmarked tokens of the two sides are equal in order (a common subsequence). Hunks, the indent
// heuristic and the labelled line diff are read from or applied to those marks.
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace qel::various::text_diff {

using Token = std::uint32_t;

struct Interned {
    std::vector<Token> a, b;
    Token count = 0;  // distinct tokens over both sides
};

// One token per distinct line, shared by both sides.
Interned intern(std::span<const std::string_view> a, std::span<const std::string_view> b);

struct Diff {
    std::vector<std::uint8_t> removed;  // per token of the first side
    std::vector<std::uint8_t> added;    // per token of the second side
};

// Histogram diff: splits at the rarest common token and recurses on both sides of the match;
// a range without a usable common token goes to the Myers diff.
Diff histogram_diff(std::span<const Token> a, std::span<const Token> b, Token token_count);

// Myers diff. Not minimal: a search that grows too costly takes a split point that is valid but
// not optimal, so a large region that differs throughout stays cheap. `minimal` forces the
// shortest script whatever it costs.
Diff myers_diff(std::span<const Token> a, std::span<const Token> b, bool minimal = false);

// Slides every run of changed lines, where equal lines let it move, to the place where its
// edges fall best by indentation and blank lines; both sides, each on its own (the unchanged
// lines keep their order, so the diff stays a common subsequence).
void indent_heuristic(Diff& diff, std::span<const std::string_view> a, std::span<const std::string_view> b);

struct Hunk {
    std::size_t before_start, before_end;  // removed positions of the first side
    std::size_t after_start, after_end;    // added positions of the second side
};

// The maximal runs of change, in order.
std::vector<Hunk> hunks(const Diff& diff);

enum class Side : std::uint8_t { LeftOnly, Both, RightOnly };
struct LineItem {
    Side side;
    std::string_view line;  // without its terminator
};

// Both texts cut into lines ("\n" or "\r\n" ends a line; a final terminator opens no empty
// line) and compared with a minimal diff: one item per line, the items in both forming a longest
// common subsequence; within a changed region the left-only lines come first.
std::vector<LineItem> line_diff(std::string_view left, std::string_view right);

}  // namespace qel::various::text_diff
