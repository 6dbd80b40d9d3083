// append: an array with one more element (an array appended stays one nested element), or two
// texts joined.
#include <string>

#include "fx/codebase_manager/compiled_method.hpp"
#include "layout_types/array_iterators.hpp"
#include "various/memory/builders.hpp"

namespace mem = qel::various::memory;

QEL_COMPILED_METHOD(append, 2d353da82f3fb6fd7f5c, 713498c611b7409e80c3, Array_, (Array_, data_flow_arg), (Any0_, x)) {
    auto builder = mem::ArrayMut(mem::Shelf::Default);
    qel::layout_types::ArrayIterator it = data_flow_arg.into_iter();
    while (auto e = it.next()) builder = std::move(builder).append(*e);
    return std::move(builder).append(x).freeze();
}
QEL_COMPILED_METHOD(append, 2d353da82f3fb6fd7f5c, c74ef02f3f0115af9dbd, String_, (String_, data_flow_arg), (String_, s_to_append)) {
    std::string joined(data_flow_arg.as_str());
    joined += s_to_append.as_str();
    return qel::layout_types::String_::new_(joined);
}
