// split_regex: the pieces of the text around the successive matches, matched text dropped and
// empty pieces kept.
#include "fx/codebase_manager/compiled_method.hpp"
#include "qel_functions/strings/regex_matching.hpp"
#include "various/memory/builders.hpp"

namespace strs = qel::qel_functions::strings;
namespace mem = qel::various::memory;

QEL_COMPILED_METHOD(split_regex, b70aaade9d20b006a38c, 4de0f3411f309765b104, Any0_, (String_, haystack),
                    (String_, pattern)) {
    const auto re = strs::compile_pattern(pattern.as_str());
    if (!re) return strs::invalid_pattern_error(pattern.as_str());
    const std::string_view text = haystack.as_str();
    strs::MatchWalk walk(*re, text, 0);
    auto builder = mem::ArrayMut(mem::Shelf::Default);
    std::size_t from = 0;
    while (walk.next()) {
        builder = std::move(builder).append(text.substr(from, walk.start() - from));
        from = walk.end();
    }
    builder = std::move(builder).append(text.substr(from));
    return qel::layout_types::to_any0(std::move(builder).freeze());
}
