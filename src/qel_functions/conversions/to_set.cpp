#include "qel_functions/conversions/to_set.hpp"

#include <string>
#include <unordered_set>
#include <vector>

#include "kit/panic.hpp"
#include "layout_types/array_iterators.hpp"
#include "union_types/type_string.hpp"
#include "various/equality.hpp"
#include "various/graphemes.hpp"
#include "various/memory/builders.hpp"

namespace qel::qel_functions::conversions {

using namespace layout_types;
namespace mem = various::memory;

Set_ to_set(const Any0_& value) {
    if (auto s = value.narrow<Set_>()) return *s;
    mem::SetMut_ b = mem::SetMut(mem::Shelf::Default);
    if (auto a = value.narrow<Array_>()) {
        // Pairwise against what was kept: semantic equality has no hash to group by.
        std::vector<Any0_> kept;
        ArrayIterator it = a->into_iter();
        while (auto e = it.next()) {
            bool seen = false;
            for (const Any0_& k : kept)
                if (various::semantic_equal(k, *e)) {
                    seen = true;
                    break;
                }
            if (!seen) kept.push_back(*e);
        }
        for (const Any0_& k : kept) b = std::move(b).insert(k);
    } else if (auto text = value.narrow<String_>()) {
        std::unordered_set<std::string_view> seen;
        for (std::string_view cluster : various::grapheme_clusters(text->as_str()))
            if (seen.insert(cluster).second) b = std::move(b).insert(cluster);
    } else {
        qel::panic("Could not convert Any to Set: " + debug_form(value));
    }
    return std::move(b).freeze();
}

}  // namespace qel::qel_functions::conversions
