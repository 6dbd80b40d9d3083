#pragma once
// Slicing texts by extended grapheme clusters.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qel::qel_functions::strings {

// The clusters from start up to, not including, end: a negative position counts from the end,
// positions are clamped to the cluster count, and a start at or after the end gives the empty
// text. The clusters stand together, so the result is borrowed from the text.
std::string_view slice_string(std::string_view text, std::int64_t start, std::int64_t end);

// The clusters at start, start + step, ... before stop, for the start, stop and step that the
// interpreter's slice normalisation gives for the cluster count (a negative step walks back;
// stop -1 then means past the first cluster). Positions outside the clusters select nothing.
// A step of zero is refused by that normalisation and is a broken invariant here.
std::string slice_string_stepped(std::string_view text, std::int64_t start, std::int64_t stop,
                                 std::int64_t step);

// The value that a slice key selects, encoded in the narrowest string layout.
std::vector<std::uint8_t> slice_string_encoded(std::string_view text, std::int64_t start,
                                               std::int64_t stop, std::int64_t step);

}  // namespace qel::qel_functions::strings
