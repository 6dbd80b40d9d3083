#pragma once
// The callable values of the family 71: functions (71/7, a content dict holding a method table
// and, for a partial application, the bound arguments), lambdas (71/5) and simple methods (71/6),
// each wrapping one entity whose fields are its code, and symbolic ops (71/4, a symbolic
// expression of the one input z). Each is written once at the calling thread's shelf and never
// changed; binding arguments to a function makes a new function.
//
// A call gives a success value or a failure carrying an error value; an error value that an
// implementation returns is a success value. The code of lambdas, simple methods and symbolic ops
// runs through the evaluator's entries (qel_functions/evaluation/evaluator_entries.hpp).
#include <cstddef>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "layout_types/any0.hpp"
#include "layout_types/element_adapters.hpp"

namespace qel::layout_types {

// A call's outcome: the result value, or the error value of its failure.
using CallOutcome = std::expected<Any0_, Any0_>;

// An error value without identity of the type, with "what" → the text.
Any0_ error_with_what(std::string_view type_name, std::string_view what);

// ---- functions ----------------------------------------------------------------------------------

// The header code 71/7 and a copy of the content dict. A content breaking the invariants (every
// caller validates first) stops with its message.
Function_ function_new(const Dict_& content);
// The content dict in place (none when the bytes after the header hold no dict).
std::optional<Dict_> function_content(const Function_& f);
// The method table of a content; none when "methods" is absent, no array, or an entry is no
// method dict.
std::optional<std::vector<FunctionMethod>> function_methods(const Dict_& content);
// The parameter names of a lambda implementation, in order; none for other kinds and for a lambda
// whose "args" cannot be read whole.
std::optional<std::vector<std::string>> function_lambda_argument_names(const Any0_& implementation);
// The one argument count of all methods, or the error text.
std::expected<std::size_t, std::string> function_arity(const Function_& f);
std::pair<std::string, bool> function_pretty_print(const Function_& f, std::size_t indent, bool force);

// The three calls: positional and keyword arguments; positional only; one piped value.
CallOutcome function_call_with_args_and_kwargs(const Function_& f, const Array_& args, const Dict_& kwargs);
CallOutcome function_call_with_args(const Function_& f, const Array_& args);
CallOutcome function_call_from_pipeline_arg(const Function_& f, const Any0_& value);

// ---- lambdas ------------------------------------------------------------------------------------

// The header 71/5 and the specialised entity (the given one when specialisation fails).
Lambda_ lambda_new(const Entity_& entity);
// The wrapped entity in place (bytes 2 onward).
Entity_ lambda_entity(const Lambda_& l);
CallOutcome lambda_call_with_args_and_kwargs(const Lambda_& l, const Array_& args, const Dict_& kwargs);
CallOutcome lambda_call_with_args(const Lambda_& l, const Array_& args);
std::pair<std::string, bool> lambda_pretty_print(const Lambda_& l, std::size_t indent, bool force);

// ---- simple methods -----------------------------------------------------------------------------

// The header 71/6 and the entity; the "EvaluationError" value when the entity is no
// ET.SimpleQelMethod.
std::expected<SimpleQelMethod_, Any0_> simple_qel_method_new(const Entity_& entity);
Entity_ simple_qel_method_entity(const SimpleQelMethod_& m);
CallOutcome simple_qel_method_call_with_args(const SimpleQelMethod_& m, const Array_& args);
CallOutcome simple_qel_method_call_with_prevalidated_inputs(const SimpleQelMethod_& m, const Array_& args);
// Whether the matched signature equals every declared parameter type (exact type equality).
bool inputs_are_covered_by_signature(const SimpleQelMethod_& m, const Array_& signature);
// Calls when the arguments are complete; a one-term chain when only the piped argument is missing.
CallOutcome simple_qel_method_call_or_pipeline_partial(const SimpleQelMethod_& m, const Array_& args,
                                                       const Dict_& kwargs);
std::pair<std::string, bool> simple_qel_method_pretty_print(const SimpleQelMethod_& m, std::size_t indent,
                                                            bool force);

// ---- symbolic ops -------------------------------------------------------------------------------

QelOpSymbolic_ qel_op_symbolic_new(const SymbolicExpression_& expression);
// The expression in place (bytes 2 onward).
SymbolicExpression_ qel_op_symbolic_expression(const QelOpSymbolic_& op);
// Binds its one argument to z and evaluates the expression, forcing a lazy result.
CallOutcome qel_op_symbolic_call_with_args(const QelOpSymbolic_& op, const Array_& args);
std::pair<std::string, bool> qel_op_symbolic_pretty_print(const QelOpSymbolic_& op);

// The text forms of the four kinds; none for other layouts.
std::optional<std::pair<std::string, bool>> callable_pretty_print(const Any0_& v, std::size_t indent, bool force);

}  // namespace qel::layout_types
