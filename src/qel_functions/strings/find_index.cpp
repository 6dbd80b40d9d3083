// find_index: the first occurrence of a needle. In a text, the characters before it (Int32, -1
// when absent); in an array, the index of the first element encoded byte for byte as the item
// (UInt64), or the Int32 -1.
#include <algorithm>

#include "fx/codebase_manager/compiled_method.hpp"
#include "layout_types/array_iterators.hpp"
#include "layout_types/inline_number.hpp"
#include "qel_functions/strings/text_positions.hpp"
#include "qel_functions/strings/text_values.hpp"

namespace strs = qel::qel_functions::strings;
using namespace qel::layout_types;

QEL_COMPILED_METHOD(find_index, c35c7fa40c13161ea328, 401942707382b5f9719d, Int_, (String_, haystack),
                    (String_, needle)) {
    const std::string_view text = haystack.as_str();
    const std::size_t at = text.find(needle.as_str());
    // Only an empty needle in an empty text is found at the very end; that counts as absent.
    if (at == std::string_view::npos || at >= text.size()) return *strs::int32_value(-1).to_Int();
    const std::int64_t n = strs::CharacterCount(text).before(at);
    return *strs::int32_value(strs::int32_position(n, "find_index")).to_Int();
}
QEL_COMPILED_METHOD(find_index, c35c7fa40c13161ea328, 846d2ff61a188f976639, Int_, (Array_, haystack),
                    (Any0_, item)) {
    const ValueBytes wanted = item.to_bytes();
    ArrayIterator it = haystack.into_iter();
    for (std::uint64_t i = 0; auto e = it.next(); ++i) {
        const Any0_ element = *e;
        const ValueBytes got = element.to_bytes();
        if (std::ranges::equal(got, wanted)) return *uint64_value(i).to_Int();
    }
    return *strs::int32_value(-1).to_Int();
}
