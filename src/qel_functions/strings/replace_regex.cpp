// replace_regex: every match replaced by the replacement expanded against it ($name, ${name},
// $$), the text between matches copied unchanged.
#include <string>

#include "fx/codebase_manager/compiled_method.hpp"
#include "qel_functions/strings/regex_matching.hpp"

namespace strs = qel::qel_functions::strings;

QEL_COMPILED_METHOD(replace_regex, 82ae54224f9367d0589d, 89db0bbd0d49f43d77ed, Any0_, (String_, haystack),
                    (String_, pattern), (String_, replacement)) {
    const auto re = strs::compile_pattern(pattern.as_str());
    if (!re) return strs::invalid_pattern_error(pattern.as_str());
    const std::string_view text = haystack.as_str(), rep = replacement.as_str();
    const bool literal = rep.find('$') == std::string_view::npos;
    strs::MatchWalk walk(*re, text, literal ? 0 : re->NumberOfCapturingGroups());
    std::string out;
    std::size_t from = 0;
    while (walk.next()) {
        out.append(text.substr(from, walk.start() - from));
        if (literal) out.append(rep);
        else strs::expand_replacement(out, rep, *re, walk);
        from = walk.end();
    }
    out.append(text.substr(from));
    return qel::layout_types::to_any0(qel::layout_types::String_::new_(out));
}
