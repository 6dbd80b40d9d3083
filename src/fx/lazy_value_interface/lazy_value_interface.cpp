#include "fx/lazy_value_interface/lazy_value_interface.hpp"

#include "fx/codebase_manager/pipeline_values.hpp"
#include "fx/effect_dispatch/handler_convention.hpp"

namespace qel::fx::lazy_value_interface {

layout_types::Any0_ evaluate_lazy_value_handler(const layout_types::Entity_& entity) {
    const effect_dispatch::EffectRequest request(entity, "EvaluateLazyValue");
    auto field = request.field("value");
    if (!field) return request.required("value");
    auto lazy = field->as<layout_types::LazyValue_>();
    if (!lazy) return request.wrong_kind("value", "a LazyValue", "LazyValue", *field);
    if (auto unexpected = request.unexpected_field({"value"})) return *unexpected;
    auto outcome = codebase_manager::evaluate_lazy_value(*lazy);
    if (!outcome) return request.error(outcome.error());
    return *outcome;
}

}  // namespace qel::fx::lazy_value_interface
