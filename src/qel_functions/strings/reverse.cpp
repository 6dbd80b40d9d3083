// reverse: the elements of an array, or the grapheme clusters of a text, in reverse order; a
// letter with its combining marks or a flag stays whole.
#include <string>
#include <vector>

#include "fx/codebase_manager/compiled_method.hpp"
#include "layout_types/array_iterators.hpp"
#include "various/graphemes.hpp"
#include "various/memory/builders.hpp"

namespace mem = qel::various::memory;
using namespace qel::layout_types;

QEL_COMPILED_METHOD(reverse, bcf8e3ff5af182403da6, 91b734fdec7b87a69ab8, String_, (String_, data_flow_arg)) {
    const std::string_view text = data_flow_arg.as_str();
    const std::vector<std::size_t> bounds = qel::various::grapheme_boundaries(text);
    std::string out;
    out.reserve(text.size());
    for (std::size_t k = bounds.size() - 1; k > 0; --k) out.append(text.substr(bounds[k - 1], bounds[k] - bounds[k - 1]));
    return String_::new_(out);
}
QEL_COMPILED_METHOD(reverse, bcf8e3ff5af182403da6, ebaed5c84961b1f4719a, Array_, (Array_, data_flow_arg)) {
    std::vector<Any0_> elements;
    ArrayIterator it = data_flow_arg.into_iter();
    while (auto e = it.next()) elements.push_back(*e);
    auto builder = mem::ArrayMut(mem::Shelf::Default);
    for (auto e = elements.rbegin(); e != elements.rend(); ++e) builder = std::move(builder).append(*e);
    return std::move(builder).freeze();
}
