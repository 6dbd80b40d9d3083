// capture_regex: the capture groups of the first match as a dict (group name, or number in
// decimal, to the text it matched; groups that took no part are left out), or Nil.
#include "fx/codebase_manager/compiled_method.hpp"
#include "qel_functions/strings/regex_matching.hpp"
#include "qel_functions/strings/text_values.hpp"
#include "various/memory/builders.hpp"

namespace strs = qel::qel_functions::strings;
namespace mem = qel::various::memory;

QEL_COMPILED_METHOD(capture_regex, 00d1f1a67a72c05da588, 7a82f027a4e73b6d9bb9, Any0_, (String_, haystack),
                    (String_, pattern)) {
    const auto re = strs::compile_pattern(pattern.as_str());
    if (!re) return strs::invalid_pattern_error(pattern.as_str());
    const int groups = re->NumberOfCapturingGroups();
    strs::MatchWalk walk(*re, haystack.as_str(), groups);
    if (!walk.next()) return strs::nil();
    return qel::layout_types::to_any0(
        strs::group_entries(mem::DictMut(mem::Shelf::Default), walk, strs::group_keys(*re)).freeze());
}
