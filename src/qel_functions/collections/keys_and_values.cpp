#include "qel_functions/collections/keys_and_values.hpp"

#include "layout_types/container_walkers.hpp"
#include "various/memory/builders.hpp"

namespace qel::qel_functions::collections {

using namespace layout_types;
namespace mem = various::memory;

namespace {

Array_ side_of(IteratorItemsDict1 items, PairSide side) {
    auto builder = mem::ArrayMut(mem::Shelf::Default);
    while (auto kv = items.next()) builder = std::move(builder).append(side == PairSide::Key ? kv->first : kv->second);
    return std::move(builder).freeze();
}

}  // namespace

Array_ dict_side(const Dict_& d, PairSide side) { return side_of(dict_items(d), side); }

Array_ entity_side(const Entity_& e, PairSide side) { return side_of(entity_items(e), side); }

}  // namespace qel::qel_functions::collections
