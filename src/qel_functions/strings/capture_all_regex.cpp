// capture_all_regex: the group dict of every match, in order.
#include "fx/codebase_manager/compiled_method.hpp"
#include "qel_functions/strings/regex_matching.hpp"
#include "various/memory/builders.hpp"

namespace strs = qel::qel_functions::strings;
namespace mem = qel::various::memory;

QEL_COMPILED_METHOD(capture_all_regex, 773c4c03e1d00f77dedf, 5c84d298efa8642240e3, Any0_, (String_, haystack),
                    (String_, pattern)) {
    const auto re = strs::compile_pattern(pattern.as_str());
    if (!re) return strs::invalid_pattern_error(pattern.as_str());
    const std::vector<std::string> keys = strs::group_keys(*re);
    strs::MatchWalk walk(*re, haystack.as_str(), re->NumberOfCapturingGroups());
    auto builder = mem::ArrayMut(mem::Shelf::Default);
    while (walk.next()) {
        auto write_dict = [&](mem::BufferControl bc) {
            return strs::group_entries(mem::DictMut(bc), walk, keys).finalize();
        };
        builder = std::move(builder).append(write_dict);
    }
    return qel::layout_types::to_any0(std::move(builder).freeze());
}
