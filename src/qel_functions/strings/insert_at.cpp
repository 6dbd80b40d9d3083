// insert_at: a unit put in before the one at an index (texts by grapheme cluster, arrays by
// element); -1 and the length put it after the last.
#include <string>

#include "fx/codebase_manager/compiled_method.hpp"
#include "layout_types/array_iterators.hpp"
#include "qel_functions/operation_arguments.hpp"
#include "qel_functions/strings/positional_edits.hpp"
#include "various/graphemes.hpp"
#include "various/memory/builders.hpp"

namespace strs = qel::qel_functions::strings;
namespace mem = qel::various::memory;
using namespace qel::layout_types;
using qel::qel_functions::signed_64;

QEL_COMPILED_METHOD(insert_at, 254e402ea5bcee2b098e, 64d21ec5a0edd3cc5b6e, String_, (String_, v), (Int_, index),
                    (String_, sub_string)) {
    const std::string_view text = v.as_str();
    const std::int64_t wanted = signed_64(index);
    const std::uint64_t i = strs::insert_index(wanted, qel::various::grapheme_count(text));
    const auto at = qel::various::grapheme_offsets(text, i, i);
    std::string out(text.substr(0, at->first));
    out.append(sub_string.as_str());
    out.append(text.substr(at->first));
    return String_::new_(out);
}
QEL_COMPILED_METHOD(insert_at, 254e402ea5bcee2b098e, 2f31ef429d19d3db77de, Array_, (Array_, v), (Int_, index),
                    (Any0_, element)) {
    const std::uint64_t i = strs::insert_index(signed_64(index), v.length());
    auto builder = mem::ArrayMut(mem::Shelf::Default);
    ArrayIterator it = v.into_iter();
    std::uint64_t k = 0;
    while (auto e = it.next()) {
        if (k++ == i) builder = std::move(builder).append(element);
        builder = std::move(builder).append(*e);
    }
    if (k == i) builder = std::move(builder).append(element);
    return std::move(builder).freeze();
}
