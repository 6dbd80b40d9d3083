#include "fx/runtime/fx_call_result.hpp"

#include "various/memory/entity_builders.hpp"

namespace qel::fx::runtime {

layout_types::Any0_ FxCallResult::success(std::string_view message) const {
    if (error) return layout_types::to_any0(*error);
    namespace mem = various::memory;
    auto entity = mem::EntityMut("Success", mem::Shelf::Default).add_field("status", message).freeze();
    return layout_types::Any0_::from(entity);
}

}  // namespace qel::fx::runtime
