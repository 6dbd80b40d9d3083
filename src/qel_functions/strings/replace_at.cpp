// replace_at: the unit at an index replaced (texts by grapheme cluster, arrays by element). On a
// text the index may be the cluster count, which appends.
#include <string>
#include <vector>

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

QEL_COMPILED_METHOD(replace_at, 13309deefdb037fcdb04, 4c4ef19e72a12c893e05, String_, (String_, data_flow_arg),
                    (Int_, index), (String_, substring)) {
    const std::string_view text = data_flow_arg.as_str();
    const std::vector<std::size_t> bounds = qel::various::grapheme_boundaries(text);
    const std::uint64_t n = bounds.size() - 1;
    const std::uint64_t i = strs::replace_index(signed_64(index), n, true);
    std::string out(text.substr(0, bounds[i]));
    out.append(substring.as_str());
    if (i < n) out.append(text.substr(bounds[i + 1]));
    return String_::new_(out);
}
QEL_COMPILED_METHOD(replace_at, 13309deefdb037fcdb04, 5d95738c86adda2942a6, Array_, (Array_, data_flow_arg),
                    (Int_, index), (Any0_, value)) {
    const std::uint64_t i = strs::replace_index(signed_64(index), data_flow_arg.length(), false);
    auto builder = mem::ArrayMut(mem::Shelf::Default);
    ArrayIterator it = data_flow_arg.into_iter();
    for (std::uint64_t k = 0; auto e = it.next(); ++k) {
        if (k == i) builder = std::move(builder).append(value);
        else builder = std::move(builder).append(*e);
    }
    return std::move(builder).freeze();
}
