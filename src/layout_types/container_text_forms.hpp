#pragma once
// Text forms of the contiguous containers: arrays "[a, b]", dicts "{k: v}", sets "{a, b}" (empty:
// "set()"), one line when it fits 80 bytes and nothing inside spans lines, else one item per
// line at the next indentation.
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "layout_types/any0.hpp"

namespace qel::layout_types {

// One printed part of a value: its text and whether the text spans lines.
struct TextItem {
    std::string text;
    bool multiline;
};

// The layout every composite form shares: `one_line_open` + items joined by ", " + `close` when
// nothing is forced or spans lines and the line is at most 80 bytes; else `multi_line_open`, the
// items one per line at the next indentation joined by ",\n", a line feed, this indentation and
// `close`.
std::pair<std::string, bool> lay_out_items(const std::vector<TextItem>& items, std::string_view one_line_open,
                                           std::string_view multi_line_open, std::string_view close,
                                           std::size_t depth, bool force_multiline);

// The fields of the dict at `dict` as name=value items (the key's quotes dropped).
std::vector<TextItem> field_items(const std::uint8_t* dict, std::size_t depth);

std::pair<std::string, bool> array_pretty_print(const Array_& array, std::size_t depth, bool force_multiline);
std::pair<std::string, bool> dict_pretty_print(const Dict_& dict, std::size_t depth, bool force_multiline);
std::pair<std::string, bool> set_pretty_print(const Set_& set, std::size_t depth, bool force_multiline);

}  // namespace qel::layout_types
