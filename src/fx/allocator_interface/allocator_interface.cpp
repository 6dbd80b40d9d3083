// The allocator report effects: none takes a field.
#include "fx/allocator/allocator.hpp"
#include "fx/effect_dispatch/handler_convention.hpp"

namespace qel::fx::allocator_interface {

using effect_dispatch::EffectRequest;
using layout_types::Any0_;

Any0_ allocator_info_handler(const layout_types::Entity_& entity) {
    if (auto unexpected = EffectRequest(entity, "AllocatorInfo").unexpected_field({})) return *unexpected;
    return allocator::allocator_info();
}

Any0_ list_graph_store_handler(const layout_types::Entity_& entity) {
    if (auto unexpected = EffectRequest(entity, "ListGraphStore").unexpected_field({})) return *unexpected;
    return allocator::list_graph_store();
}

Any0_ allocator_data_snapshot_handler(const layout_types::Entity_& entity) {
    if (auto unexpected = EffectRequest(entity, "AllocatorDataSnapshot").unexpected_field({})) return *unexpected;
    return allocator::allocator_data_snapshot();
}

}  // namespace qel::fx::allocator_interface
