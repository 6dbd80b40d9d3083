#pragma once
// A key looked up by walking a dict's pairs in stored order with semantic equality, whatever the
// dict's form (a hashed dict's own lookup compares compacted encodings instead).
#include <optional>

#include "layout_types/any0.hpp"
#include "layout_types/container_walkers.hpp"
#include "various/equality.hpp"

namespace qel::qel_functions::collections {

inline std::optional<layout_types::Any0_> first_value_for_key(const layout_types::Dict_& d,
                                                              const layout_types::Any0_& key) {
    layout_types::IteratorItemsDict1 items = d.items();
    while (auto kv = items.next())
        if (various::semantic_equal(kv->first, key)) return kv->second;
    return std::nullopt;
}

}  // namespace qel::qel_functions::collections
