#include "qel_functions/evaluation/pipe_stages.hpp"

#include <fmt/format.h>

#include <vector>

#include "fx/codebase_manager/pipeline_values.hpp"
#include "kit/panic.hpp"
#include "qel_functions/evaluation/get_item.hpp"
#include "qel_functions/evaluation/pipe_operator.hpp"
#include "layout_types/errors.hpp"
#include "layout_types/pipeline_values.hpp"
#include "layout_types/text_forms.hpp"
#include "various/memory/builders.hpp"
#include "various/pending_services.hpp"

namespace qel::qel_functions::evaluation {

using namespace layout_types;
namespace cm = fx::codebase_manager;
namespace mem = various::memory;

QelOpChain_ compose_qelop_any0_values(const Any0_& lhs, const Any0_& rhs) {
    auto a = lhs.to_QelOp();
    if (!a) panic("pipe_operator lhs must be a QelOp");
    auto b = rhs.to_QelOp();
    if (!b) panic("pipe_operator rhs must be a QelOp");
    auto chain = cm::compose_qelops(*a, *b);
    if (!chain)
        panic(fmt::format("pipe_operator could not compose {} with {}: {}", debug_form(lhs), debug_form(rhs),
                          chain.error()));
    return *chain;
}

QelOpChain_ prepare_pipeline_stage(const QelOp_& op) {
    const Array_ args = mem::ArrayMut(mem::Shelf::Default).freeze();
    const Dict_ kwargs = mem::DictMut(mem::Shelf::Default).freeze();
    auto chain = cm::prepare_qelop_for_pipeline(op, args, kwargs);
    if (!chain)
        panic(fmt::format("pipe_operator could not prepare {} as a pipeline stage: {}", debug_form(to_any0(op)),
                          chain.error()));
    return *chain;
}

Any0_ pipe_lazy_value_into_collecting_op(const LazyValue_& lazy, const CollectingOp_& op) {
    return pipe_force_lazy(lazy, op);
}

Any0_ pipe_value_into_collecting_op(const Any0_& value, const CollectingOp_& op) { return pipe_run_now(value, op); }

}  // namespace qel::qel_functions::evaluation
