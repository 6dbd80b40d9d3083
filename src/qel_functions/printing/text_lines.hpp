#pragma once
// Lines of a text as the printing and header operations count them.
#include <string_view>
#include <vector>

namespace qel::qel_functions::printing {

// A line ends at "\n"; a "\r" just before that "\n" is not part of the line, one elsewhere is;
// a final "\n" starts no empty last line, and an empty text has no lines.
std::vector<std::string_view> split_lines(std::string_view text);

}  // namespace qel::qel_functions::printing
