#pragma once
// Text forms of the contiguous containers: arrays "[a, b]", dicts "{k: v}", sets "{a, b}" (empty:
// "set()"), one line when it fits 80 bytes and nothing inside spans lines, else one item per
// line at the next indentation.
#include <cstddef>
#include <string>
#include <utility>

#include "layout_types/any0.hpp"

namespace qel::layout_types {

std::pair<std::string, bool> array_pretty_print(const Array_& array, std::size_t depth, bool force_multiline);
std::pair<std::string, bool> dict_pretty_print(const Dict_& dict, std::size_t depth, bool force_multiline);
std::pair<std::string, bool> set_pretty_print(const Set_& set, std::size_t depth, bool force_multiline);

}  // namespace qel::layout_types
