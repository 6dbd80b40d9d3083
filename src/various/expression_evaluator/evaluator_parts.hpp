#pragma once
// The evaluator's steps that live in their own files: format strings, comprehensions and the
// preparation of a pipe's right side as a pipeline stage.
#include <expected>
#include <cstdint>
#include <optional>
#include <utility>
#include <string>
#include <string_view>
#include <vector>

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

// Calls: the evaluated positional and keyword arguments of an ET.FunctionCall node (a pipe among
// the positional ones is passed as its op chain), a call of one op value with them, and the whole
// node.
struct CallArguments {
    lt::Array_ args;
    lt::Dict_ kwargs;
};
std::expected<CallArguments, std::string> evaluate_call_arguments(const lt::Entity_& node,
                                                                  const ExpressionBindings& bindings);
Outcome evaluate_qelop_call(const lt::QelOp_& op, const lt::Array_& args, const lt::Dict_& kwargs);
Outcome evaluate_function_call(const lt::Entity_& node, const ExpressionBindings& bindings);
// An ET.LambdaFunction node as a lambda value, its known free names captured into "ns".
Outcome materialize_lambda_expression(const lt::Entity_& node, const ExpressionBindings& bindings);

// The parameters of a lambda or simple method, from its "args" declarations. `label` names the
// callable in messages ("Lambda"), `type_name` its entity type ("LambdaFunction").
struct ParameterSpec {
    std::string name;
    std::optional<lt::Any0_> default_value;
    lt::Entity_ declaration;
};
std::expected<std::vector<ParameterSpec>, lt::Any0_> callable_parameter_specs(std::string_view label,
                                                                              std::string_view type_name,
                                                                              const lt::Entity_& entity);
// Whether every parameter gets a value; an error value when the call can never be accepted.
std::expected<bool, lt::Any0_> callable_arguments_are_complete(std::string_view label, std::string_view type_name,
                                                               const lt::Entity_& entity, const lt::Array_& args,
                                                               const lt::Dict_& kwargs);
// The same question with the piped input in front of the positional arguments.
std::expected<bool, lt::Any0_> callable_arguments_complete_after_pipeline_arg(std::string_view label,
                                                                              std::string_view type_name,
                                                                              const lt::Entity_& entity,
                                                                              const lt::Array_& args,
                                                                              const lt::Dict_& kwargs);
// A new root environment holding the captured names, then the parameters.
std::expected<ExpressionBindings, lt::Any0_> prepare_callable_bindings(std::string_view label,
                                                                       std::string_view type_name,
                                                                       const lt::Entity_& entity,
                                                                       const lt::Array_& args,
                                                                       const lt::Dict_& kwargs);

// How a statement block ended: with a returned value, by running to its end, or with a break or
// continue that no loop has consumed yet.
struct BlockOutcome {
    enum class Kind : std::uint8_t { Return, Completed, Break, Continue };
    Kind kind;
    std::optional<lt::Any0_> value;  // the returned value
};
std::expected<BlockOutcome, std::string> evaluate_block(const lt::Array_& statements,
                                                        const ExpressionBindings& bindings);

// A match pattern's captures, one entry per name (a later capture of a name replaces the earlier).
using Captures = std::vector<std::pair<std::string, lt::Any0_>>;
// No value: the subject does not fit the pattern.
using PatternMatch = std::expected<std::optional<Captures>, std::string>;
PatternMatch match_semantic_pattern(const lt::Entity_& pattern, const lt::Any0_& subject,
                                    const ExpressionBindings& bindings);

// The lambda entity with captured names put in place and closed safe subexpressions folded.
std::expected<lt::Entity_, std::string> specialize_lambda_entity(const lt::Entity_& lambda);

// Runs a simple method's body; the settled returned value or an error value.
enum class MethodInputPolicy : std::uint8_t { Validate, Prevalidated };
std::expected<lt::Any0_, lt::Any0_> evaluate_simple_qel_method_with_input_policy(const lt::Entity_& method,
                                                                                 const lt::Array_& args,
                                                                                 const lt::Dict_& kwargs,
                                                                                 MethodInputPolicy policy);

}  // namespace qel::various::expression_evaluator
