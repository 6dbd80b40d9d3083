// Set1 and Set2: text forms, membership and emptiness. Both forms keep their elements one after
// another like an array's payload; the layout does not keep elements distinct.
#include "layout_types/array_iterators.hpp"
#include "layout_types/container_text_forms.hpp"
#include "layout_types/container_walkers.hpp"
#include "various/equality.hpp"

namespace qel::layout_types {

std::pair<std::string, bool> Set1_::pretty_print(std::size_t indentation, bool force_multiline) const {
    return set_pretty_print(Set_::from_layout_handle(0, bytes.data()), indentation, force_multiline);
}

std::pair<std::string, bool> Set2_::pretty_print(std::size_t indentation, bool force_multiline) const {
    return set_pretty_print(Set_::from_layout_handle(1, bytes.data()), indentation, force_multiline);
}

bool Set_::contains(const Any0_& probe) const {
    IteratorArray1 it = set_elements(*this);
    while (auto element = it.next())
        if (various::semantic_equal(*element, probe)) return true;
    return false;
}

bool Set_::is_empty() const {
    const std::uint8_t* p = stored_address(payload.data());
    const bool short_form = which() == SetMember::Set1;
    const std::uint8_t* begin = p + (short_form ? 2 : 9);
    IteratorArrayPtr it(begin, begin + (short_form ? p[1] : read_le_u64(p + 1)));
    return !it.next();
}

std::string Set_::debug_text() const { return set_pretty_print(*this, 0, false).first; }

}  // namespace qel::layout_types
