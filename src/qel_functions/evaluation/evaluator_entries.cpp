#include "qel_functions/evaluation/evaluator_entries.hpp"

#include <fmt/format.h>

#include "kit/panic.hpp"
#include "various/expression_evaluator/evaluator_parts.hpp"
#include "various/expression_evaluator/expression_evaluator.hpp"
#include "various/pending_services.hpp"

namespace qel::qel_functions::evaluation {

namespace {

constexpr int kMaxForcings = 100;

EvaluatorEntries defaults() {
    EvaluatorEntries e;
    e.evaluate_expression = [](const lt::Entity_& expression,
                               const ExpressionBindings& bindings) -> std::expected<lt::Any0_, std::string> {
        return various::expression_evaluator::evaluate_expression(expression, bindings);
    };
    e.prepare_callable_bindings = &various::expression_evaluator::prepare_callable_bindings;
    e.specialize_lambda_entity = &various::expression_evaluator::specialize_lambda_entity;
    e.evaluate_simple_qel_method_with_input_policy = [](const lt::Entity_& method, const lt::Array_& args,
                                                        const lt::Dict_& kwargs,
                                                        InputPolicy policy) -> std::expected<lt::Any0_, ErrorValue> {
        namespace ee = various::expression_evaluator;
        return ee::evaluate_simple_qel_method_with_input_policy(
            method, args, kwargs,
            policy == InputPolicy::Validate ? ee::MethodInputPolicy::Validate : ee::MethodInputPolicy::Prevalidated);
    };
    e.callable_arguments_are_complete = &various::expression_evaluator::callable_arguments_are_complete;
    e.callable_arguments_complete_after_pipeline_arg =
        &various::expression_evaluator::callable_arguments_complete_after_pipeline_arg;
    return e;
}

EvaluatorEntries& entries() {
    static EvaluatorEntries e = defaults();
    return e;
}

template <class F>
void keep_or_replace(F& slot, F&& given) {
    if (given) slot = std::move(given);
}

}  // namespace

const EvaluatorEntries& evaluator_entries() { return entries(); }

void install_evaluator_entries(EvaluatorEntries given) {
    EvaluatorEntries& e = entries();
    keep_or_replace(e.evaluate_expression, std::move(given.evaluate_expression));
    keep_or_replace(e.prepare_callable_bindings, std::move(given.prepare_callable_bindings));
    keep_or_replace(e.specialize_lambda_entity, std::move(given.specialize_lambda_entity));
    keep_or_replace(e.evaluate_simple_qel_method_with_input_policy,
                    std::move(given.evaluate_simple_qel_method_with_input_policy));
    keep_or_replace(e.callable_arguments_are_complete, std::move(given.callable_arguments_are_complete));
    keep_or_replace(e.callable_arguments_complete_after_pipeline_arg,
                    std::move(given.callable_arguments_complete_after_pipeline_arg));
}

void reset_evaluator_entries() { entries() = defaults(); }

std::expected<lt::Any0_, std::string> force_lazy_result(lt::Any0_ value) {
    for (int i = 0; i < kMaxForcings; ++i) {
        auto lazy = value.as<lt::LazyValue_>();
        if (!lazy) return value;
        auto next = various::evaluate_lazy_value(*lazy);
        if (!next) return std::unexpected(std::move(next.error()));
        value = *next;
    }
    if (value.as<lt::LazyValue_>())
        return std::unexpected(fmt::format("Expression remained lazy after {} evaluation steps", kMaxForcings));
    return value;
}

}  // namespace qel::qel_functions::evaluation
