// find_regex: the first match of a pattern as [position in characters, matched text], or Nil.
#include "fx/codebase_manager/compiled_method.hpp"
#include "qel_functions/strings/regex_matching.hpp"
#include "qel_functions/strings/text_values.hpp"
#include "various/memory/builders.hpp"

namespace strs = qel::qel_functions::strings;
namespace mem = qel::various::memory;

QEL_COMPILED_METHOD(find_regex, 8981c8d0ea2b7b7ca782, 7092a8946de3b76f6208, Any0_, (String_, haystack),
                    (String_, pattern)) {
    const auto re = strs::compile_pattern(pattern.as_str());
    if (!re) return strs::invalid_pattern_error(pattern.as_str());
    const std::string_view text = haystack.as_str();
    strs::MatchWalk walk(*re, text, 0);
    std::int32_t position = -1;
    if (walk.next()) position = strs::CharacterCounter(text).position_of(walk.start());
    // An empty match at the very end of the text is no match here.
    if (position < 0) return strs::nil();
    return qel::layout_types::to_any0(mem::ArrayMut(mem::Shelf::Default)
                                          .append(position)
                                          .append(text.substr(walk.start(), walk.end() - walk.start()))
                                          .freeze());
}
