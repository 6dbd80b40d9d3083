// split_at: [the first n units, the rest] (texts by grapheme cluster, arrays by element); an index
// at or past the end leaves the rest empty. The index is a size: negative ones fail the call.
#include <vector>

#include "fx/codebase_manager/compiled_method.hpp"
#include "layout_types/array_iterators.hpp"
#include "qel_functions/operation_arguments.hpp"
#include "various/graphemes.hpp"
#include "various/memory/builders.hpp"

namespace mem = qel::various::memory;
using namespace qel::layout_types;
using qel::qel_functions::unsigned_64;

QEL_COMPILED_METHOD(split_at, 77c7a56afdf43538bee2, ed181e89586750954b71, Array_, (String_, data_flow_arg),
                    (Int_, split_index)) {
    const std::string_view text = data_flow_arg.as_str();
    const std::uint64_t n = unsigned_64(split_index);
    // Walks only as far as the cut.
    qel::various::GraphemeBreaks breaks(text);
    std::size_t cut = 0;
    for (std::uint64_t k = 0; k < n; ++k) {
        auto end = breaks.next();
        if (!end) break;
        cut = *end;
    }
    return std::move(mem::ArrayMut(mem::Shelf::Default).append(text.substr(0, cut)).append(text.substr(cut))).freeze();
}
QEL_COMPILED_METHOD(split_at, 77c7a56afdf43538bee2, 9d9fa2bfb1fe5633430f, Array_, (Array_, data_flow_arg),
                    (Int_, split_index)) {
    const std::uint64_t n = unsigned_64(split_index);
    std::vector<Any0_> head, rest;
    ArrayIterator it = data_flow_arg.into_iter();
    for (std::uint64_t k = 0; auto e = it.next(); ++k) (k < n ? head : rest).push_back(*e);
    return std::move(mem::ArrayMut(mem::Shelf::Default).append(head).append(rest)).freeze();
}
