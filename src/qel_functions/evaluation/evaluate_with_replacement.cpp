// evaluate_with_replacement: an expression entity evaluated with every node equal to
// `node_to_replace` standing for `val_to_replace_with`; any failure is the "EvaluationError"
// value.
#include "fx/codebase_manager/compiled_method.hpp"
#include "qel_functions/evaluation/get_item.hpp"
#include "various/expression_evaluator/expression_evaluator.hpp"

namespace {
namespace ev = qel::qel_functions::evaluation;
namespace ee = qel::various::expression_evaluator;
}  // namespace

QEL_COMPILED_METHOD(evaluate_with_replacement, e8b299f06ca1f143c969, b03d146c394e2f9b0ce4, Any0_,
                    (Entity_, node_to_replace), (Any0_, val_to_replace_with), (Entity_, expr_node)) {
    ee::ExpressionBindings bindings;
    bindings.bind_exact_node(node_to_replace, val_to_replace_with);
    auto value = ee::evaluate_expression(expr_node, bindings);
    if (!value) return ev::evaluation_error(value.error());
    auto settled = ee::settle_lazy_values(*value);
    if (!settled) return ev::evaluation_error(settled.error());
    return *settled;
}
