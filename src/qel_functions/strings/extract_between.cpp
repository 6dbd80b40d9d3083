// extract_between and extract_all_between: the text between an opening and a closing delimiter,
// matched as exact text from left to right; pairs neither nest nor overlap.
#include "fx/codebase_manager/compiled_method.hpp"
#include "qel_functions/strings/text_values.hpp"
#include "various/memory/builders.hpp"

namespace strs = qel::qel_functions::strings;
namespace mem = qel::various::memory;
using namespace qel::layout_types;

QEL_COMPILED_METHOD(extract_between, e461791aae9dc5deb4d8, 8a498d514b5825707231, Any0_, (String_, haystack),
                    (String_, open), (String_, close)) {
    const std::string_view text = haystack.as_str(), o = open.as_str(), c = close.as_str();
    const std::size_t at = text.find(o);
    if (at == std::string_view::npos) return strs::nil();
    const std::size_t inner = at + o.size(), end = text.find(c, inner);
    if (end == std::string_view::npos) return strs::nil();
    return to_any0(String_::new_(text.substr(inner, end - inner)));
}
QEL_COMPILED_METHOD(extract_all_between, ec73589a3b46a5078731, 372e418e6383114914b3, Array_, (String_, haystack),
                    (String_, open), (String_, close)) {
    const std::string_view text = haystack.as_str(), o = open.as_str(), c = close.as_str();
    auto builder = mem::ArrayMut(mem::Shelf::Default);
    // Two empty delimiters would find the same empty pair forever: nothing is extracted.
    if (o.empty() && c.empty()) return std::move(builder).freeze();
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t at = text.find(o, pos);
        if (at == std::string_view::npos) break;
        const std::size_t inner = at + o.size(), end = text.find(c, inner);
        if (end == std::string_view::npos) break;
        builder = std::move(builder).append(text.substr(inner, end - inner));
        pos = end + c.size();
    }
    return std::move(builder).freeze();
}
