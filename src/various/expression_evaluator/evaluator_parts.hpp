#pragma once
// The evaluator's steps that live in their own files: format strings, comprehensions and the
// preparation of a pipe's right side as a pipeline stage.
#include <expected>
#include <string>

#include "various/expression_evaluator/expression_evaluator.hpp"
#include "various/expression_evaluator/node_kinds.hpp"

namespace qel::various::expression_evaluator {

Outcome evaluate_format_string(const lt::Entity_& node, const ExpressionBindings& bindings);
Outcome evaluate_format_value(const lt::Entity_& node, const ExpressionBindings& bindings);

// List, set and dict comprehensions (`kind` tells which).
Outcome evaluate_comprehension(const lt::Entity_& node, NodeKind kind, const ExpressionBindings& bindings);

// A pipe's right side as a chain (or, when it ends in one, a collecting op).
struct PreparedOperator {
    lt::Any0_ op;  // a QelOpChain_, or a CollectingOp_ when `collecting`
    bool collecting;
};
std::expected<PreparedOperator, std::string> prepare_pipeline_operator(const lt::Entity_& node,
                                                                       const ExpressionBindings& bindings);

}  // namespace qel::various::expression_evaluator
