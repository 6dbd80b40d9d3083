#pragma once
// Terminal columns of texts as the layout renderer counts them: one or two columns per extended
// grapheme cluster, by a fixed table of wide ranges. The table is deliberately not a Unicode
// East_Asian_Width lookup: drawings must line up the same way on every machine, whatever the
// Unicode version of the library underneath, so the ranges are data here.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qel::qel_functions::rendering {

// The columns of one cluster: 2 when any of its code points lies in a wide range and the first
// is not a box-drawing character; 1 otherwise (the empty text counts 0).
std::uint64_t cluster_width(std::string_view cluster) noexcept;

std::uint64_t visible_length(std::string_view text);
// The text followed by spaces up to the width; never shortened.
std::string pad_to_visible_width(std::string_view text, std::uint64_t width);
// The longest prefix whose clusters fit in the width (it may be one column short when a wide
// cluster does not fit).
std::string_view clip_to_visible_width(std::string_view text, std::uint64_t width);
// Clipped when wider than the width, then padded: exactly `width` columns.
std::string fit_to_visible_width(std::string_view text, std::uint64_t width);
// The largest width of the text's line-feed-split lines; 0 for the empty text.
std::uint64_t max_line_width(std::string_view text);

// Line-feed split: every "\n" ends a line, the empty text is one empty line, a trailing "\n"
// leaves an empty last line and "\r" stays in its line.
std::vector<std::string_view> split_line_feeds(std::string_view text);
// Line iteration: a line ends at "\n" or "\r\n" (the "\r" dropped), the empty text has no lines
// and a final line break starts no empty line.
std::vector<std::string_view> iterate_lines(std::string_view text);

}  // namespace qel::qel_functions::rendering
