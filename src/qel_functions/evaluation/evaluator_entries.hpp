#pragma once
// What the callable values (functions, lambdas, simple methods, symbolic ops) ask of the
// evaluator of code stored as entities: evaluating an expression under bindings, binding a
// callable's parameters, specialising a lambda, running a simple method, and the two questions
// whether a simple method's arguments are complete.
//
// `evaluate_expression` is the evaluator's own (various/expression_evaluator); tests install
// doubles. The entries whose steps are not built yet answer "not yet implemented":
// `specialize_lambda_entity` as its failure text, so a lambda keeps the entity it was made from;
// the others, whose failures are error values, stop with the panic.
#include <cstdint>
#include <expected>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "layout_types/any0.hpp"
#include "various/expression_evaluator/expression_bindings.hpp"

namespace qel::qel_functions::evaluation {

namespace lt = layout_types;

// The evaluator's environment (frames of names, a shared scope map, exact-node bindings).
using ExpressionBindings = various::expression_evaluator::ExpressionBindings;

// With validate the evaluator checks each argument against its parameter's declared type; with
// prevalidated the caller has established that already.
enum class InputPolicy : std::uint8_t { Validate, Prevalidated };

// A failure that carries an error value (an `Error_` kind held as a value).
using ErrorValue = lt::Any0_;

struct EvaluatorEntries {
    // The expression entity's value under the bindings (possibly a lazy value), or a failure text.
    std::function<std::expected<lt::Any0_, std::string>(const lt::Entity_& expression, const ExpressionBindings&)>
        evaluate_expression;
    // The bindings of a callable's body: kind name ("Lambda"), entity type name ("LambdaFunction"),
    // the entity, the positional and the keyword arguments; a "FunctionArgumentError" value
    // otherwise.
    std::function<std::expected<ExpressionBindings, ErrorValue>(std::string_view kind, std::string_view type_name,
                                                                const lt::Entity_& entity, const lt::Array_& args,
                                                                const lt::Dict_& kwargs)>
        prepare_callable_bindings;
    // The specialised lambda entity, or a failure text.
    std::function<std::expected<lt::Entity_, std::string>(const lt::Entity_& lambda)> specialize_lambda_entity;
    // Runs a simple method's body; the returned value, or the error value the evaluator produced.
    std::function<std::expected<lt::Any0_, ErrorValue>(const lt::Entity_& method, const lt::Array_& args,
                                                       const lt::Dict_& kwargs, InputPolicy policy)>
        evaluate_simple_qel_method_with_input_policy;
    // Whether every required parameter is bound; a "FunctionArgumentError" value otherwise.
    std::function<std::expected<bool, ErrorValue>(std::string_view kind, std::string_view label,
                                                  const lt::Entity_& entity, const lt::Array_& args,
                                                  const lt::Dict_& kwargs)>
        callable_arguments_are_complete;
    // The same question with a piped value in front of the positional arguments.
    std::function<std::expected<bool, ErrorValue>(std::string_view kind, std::string_view label,
                                                  const lt::Entity_& entity, const lt::Array_& args,
                                                  const lt::Dict_& kwargs)>
        callable_arguments_complete_after_pipeline_arg;
};

// The entries in force: the installed ones, else the "not yet implemented" answers.
const EvaluatorEntries& evaluator_entries();
// Replaces the entries (an empty member keeps its "not yet implemented" answer). Install before
// any call can run; tests install doubles and restore the defaults with `reset_evaluator_entries`.
void install_evaluator_entries(EvaluatorEntries entries);
void reset_evaluator_entries();

// Forces a lazy result: while the value is lazy it is replaced by its evaluation, at most 100
// times; still lazy after that: "Expression remained lazy after 100 evaluation steps". A
// forcing's failure text is returned as it is.
std::expected<lt::Any0_, std::string> force_lazy_result(lt::Any0_ value);

}  // namespace qel::qel_functions::evaluation
