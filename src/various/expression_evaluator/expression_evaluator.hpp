#pragma once
// The evaluator of code stored as entities: an expression is a tree of entities whose entity
// type names the node kind (Variable, Add, Pipe, ...) and whose fields hold the operands. Every
// step gives a value on the calling thread's shelf or a failure text; a failure travels up
// unchanged, and the caller that started the evaluation makes the "EvaluationError" value of it.
// Error values that operations return are ordinary results.
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "layout_types/any0.hpp"
#include "various/expression_evaluator/expression_bindings.hpp"

namespace qel::various::expression_evaluator {

using Outcome = std::expected<lt::Any0_, std::string>;

// Nested input can nest deeper than the C stack allows the evaluator to recurse; it stops here,
// as the value printer does.
inline constexpr int kMaxEvaluationDepth = 1000;
inline constexpr std::string_view kNestingTooDeep =
    "maximum nesting depth of 1000 exceeded while evaluating an expression";

Outcome evaluate_expression(const lt::Entity_& node, const ExpressionBindings& bindings);

// A field of a code node: "<ET.Kind> expression node has no '<name>' field" when absent.
Outcome required_field(const lt::Entity_& node, std::string_view name);
// A field that must hold an entity: "<ET.Kind>.<name> is not an expression entity" otherwise.
std::expected<lt::Entity_, std::string> expression_field(const lt::Entity_& node, std::string_view name);
// A code node with fields or a symbolic expression is evaluated; any other value stands for
// itself.
Outcome evaluate_child(const lt::Any0_& value, const ExpressionBindings& bindings);

// Forces a lazy value, at most 100 steps.
Outcome settle_lazy_values(lt::Any0_ value);

// The truth of a condition: numbers against zero, texts and collections by emptiness, nil false;
// other values have none.
std::expected<bool, std::string> expression_truthiness(const lt::Any0_& value);
// `item in container` over arrays, sets, dict keys (semantic equality) and texts (substrings).
std::expected<bool, std::string> evaluate_membership(const lt::Any0_& item, const lt::Any0_& container);

// Format strings: the width and alignment of a replacement field, and an integer's presentation.
std::expected<std::string, std::string> apply_format_width(std::string_view text, std::string_view spec);
std::expected<std::string, std::string> apply_python_format(std::int64_t value, std::string_view spec);
// Every character outside ASCII as \xNN, \uNNNN or \UNNNNNNNN (lowercase hex).
std::string python_ascii_repr(std::string_view text);

// The printed entity type of a node ("ET.Variable").
std::string node_type_text(const lt::Entity_& node);

}  // namespace qel::various::expression_evaluator
