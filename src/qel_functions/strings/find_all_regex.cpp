// find_all_regex: every match of a pattern as [position in characters, matched text], in order. A
// match that starts at the very end of the text (an empty one) has the position -1.
#include "fx/codebase_manager/compiled_method.hpp"
#include "qel_functions/strings/regex_matching.hpp"
#include "various/memory/builders.hpp"

namespace strs = qel::qel_functions::strings;
namespace mem = qel::various::memory;

QEL_COMPILED_METHOD(find_all_regex, 36c2d2e48811efb5193a, 6e6804f1c5141705e305, Any0_, (String_, haystack),
                    (String_, pattern)) {
    const auto re = strs::compile_pattern(pattern.as_str());
    if (!re) return strs::invalid_pattern_error(pattern.as_str());
    const std::string_view text = haystack.as_str();
    strs::MatchWalk walk(*re, text, 0);
    strs::CharacterCounter counter(text);
    auto builder = mem::ArrayMut(mem::Shelf::Default);
    while (walk.next()) {
        const std::pair<std::int32_t, std::string_view> record{counter.position_of(walk.start()),
                                                              text.substr(walk.start(), walk.end() - walk.start())};
        builder = std::move(builder).append(record);
    }
    return qel::layout_types::to_any0(std::move(builder).freeze());
}
