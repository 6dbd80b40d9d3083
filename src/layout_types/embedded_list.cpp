// Embedded lists: the type of a list held inside a graph, 66 9 and the element type.
#include "kit/panic.hpp"
#include "layout_types/any0.hpp"

namespace qel::layout_types {

Type_ EmbeddedList_::inner_value() const {
    // Checked bytes and `new_` both hold a type here.
    auto t = qel_value_from_pointer_no_copy(ptr() + 2).to_Type();
    if (!t) panic("called `Option::unwrap()` on a `None` value");
    return *t;
}

std::pair<std::string, bool> EmbeddedList_::pretty_print(std::size_t, bool) const {
    return {"EmbeddedList[" + to_any0(inner_value()).repr() + "]", false};
}

}  // namespace qel::layout_types
