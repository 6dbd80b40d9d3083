#include "qel_functions/collections/plural_names.hpp"

#include "kit/panic.hpp"
#include "layout_types/array_iterators.hpp"
#include "layout_types/container_walkers.hpp"

namespace qel::qel_functions::collections {

using namespace layout_types;

std::optional<std::string_view> plural_name(const Any0_& key) {
    auto text = key.narrow<String_>();
    if (!text) return std::nullopt;
    const std::string_view s = text->as_str();
    if (s.empty() || s.back() != '_') return std::nullopt;
    return s;
}

std::string_view singular_name(std::string_view plural) {
    while (!plural.empty() && plural.back() == '_') plural.remove_suffix(1);
    return plural;
}

bool is_empty_set_or_dict(const Any0_& value) {
    if (auto set = value.narrow<Set_>()) return set->is_empty();
    if (auto dict = value.narrow<Dict_>()) return dict->is_empty();
    return false;
}

std::optional<std::uint64_t> element_count(const Any0_& value, std::uint64_t limit) {
    if (auto array = value.narrow<Array_>()) return std::min(array->length(), limit);
    if (auto set = value.narrow<Set_>()) {
        std::uint64_t n = 0;
        for (auto it = set_elements(*set); n < limit && it.next();) ++n;
        return n;
    }
    return std::nullopt;
}

Any0_ first_element(const Any0_& value) {
    std::optional<Any0_> first;
    if (auto array = value.narrow<Array_>()) first = array->into_iter().next();
    else if (auto set = value.narrow<Set_>()) first = set_elements(*set).next();
    if (!first) panic("internal error: entered unreachable code: no first element");
    return *first;
}

}  // namespace qel::qel_functions::collections
