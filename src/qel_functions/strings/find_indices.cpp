// find_indices: every occurrence of a needle, without overlaps. In a text, the characters before
// each (Int32); an empty needle occurs at every character boundary, the end included, and the
// search moves on by one character after it, so the call ends. In an array, the indexes (Int32)
// of the elements encoded byte for byte as the item.
#include <algorithm>

#include "fx/codebase_manager/compiled_method.hpp"
#include "layout_types/array_iterators.hpp"
#include "qel_functions/strings/separator_search.hpp"
#include "qel_functions/strings/text_positions.hpp"
#include "various/memory/builders.hpp"

namespace strs = qel::qel_functions::strings;
namespace mem = qel::various::memory;
using namespace qel::layout_types;

QEL_COMPILED_METHOD(find_indices, 5a5d6e372f4cd8a00c03, 47ba14b0842fa8ac14c2, Array_, (String_, haystack),
                    (String_, needle)) {
    const std::string_view text = haystack.as_str();
    strs::Occurrences occurrences(text, needle.as_str());
    strs::CharacterCount count(text);
    auto builder = mem::ArrayMut(mem::Shelf::Default);
    while (auto occurrence = occurrences.next())
        builder = std::move(builder).append(strs::int32_position(count.before(occurrence->first), "find_indices"));
    return std::move(builder).freeze();
}
QEL_COMPILED_METHOD(find_indices, 5a5d6e372f4cd8a00c03, 5c2e20a77cebdc23e3cf, Array_, (Array_, haystack),
                    (Any0_, item)) {
    const ValueBytes wanted = item.to_bytes();
    auto builder = mem::ArrayMut(mem::Shelf::Default);
    ArrayIterator it = haystack.into_iter();
    for (std::int64_t i = 0; auto e = it.next(); ++i) {
        const Any0_ element = *e;
        const ValueBytes got = element.to_bytes();
        if (std::ranges::equal(got, wanted)) builder = std::move(builder).append(strs::int32_position(i, "find_indices"));
    }
    return std::move(builder).freeze();
}
