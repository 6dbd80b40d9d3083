// Statement blocks of methods written as code entities: return, assignment, if, for, break,
// continue, match and while. A block reports how it ended; loops consume the break and continue
// of their own body, everything else hands them up.
#include <fmt/format.h>

#include <array>
#include <vector>

#include "fx/type_store_manager/entity_type_encoding.hpp"
#include "kit/panic.hpp"
#include "layout_types/array_iterators.hpp"
#include "layout_types/text_forms.hpp"
#include "various/expression_evaluator/evaluator_parts.hpp"

namespace qel::various::expression_evaluator {

using namespace layout_types;

namespace {

// In the order they are tested.
enum class StatementKind : std::uint8_t {
    Return, Assignment, If, For, Break, Continue, Match, MatchCase, While, Count
};

constexpr std::array<std::string_view, static_cast<std::size_t>(StatementKind::Count)> kStatementNames = {
    "ReturnExpression", "VariableAssignment", "IfStatementBlock", "ForStatementBlock", "LoopBreak", "LoopContinue",
    "MatchStatementBlock", "MatchCaseBlock", "WhileStatementBlock"};

using StatementTokens = std::array<std::uint64_t, static_cast<std::size_t>(StatementKind::Count)>;

const StatementTokens& statement_tokens() {
    static const StatementTokens t = [] {
        StatementTokens out{};
        for (std::size_t i = 0; i < kStatementNames.size(); ++i) {
            auto token = fx::type_store_manager::get_or_generate_encoding(kStatementNames[i]);
            if (!token)
                panic(fmt::format("ExpressionEvaluator: could not get the entity type of {}: {}", kStatementNames[i],
                                  token.error()));
            out[i] = fx::type_store_manager::token_value(*token);
        }
        return out;
    }();
    return t;
}

StatementKind statement_kind(const Entity_& node) {
    const std::uint64_t token = node.et_encoding();
    const StatementTokens& t = statement_tokens();
    for (std::size_t i = 0; i < t.size(); ++i)
        if (t[i] == token) return static_cast<StatementKind>(i);
    return StatementKind::Count;
}

using Step = std::expected<BlockOutcome, std::string>;

std::unexpected<std::string> fail(std::string message) { return std::unexpected(std::move(message)); }

BlockOutcome completed() { return BlockOutcome{BlockOutcome::Kind::Completed, std::nullopt}; }

// The name of a `target` field holding a Variable node.
std::expected<std::string, std::string> target_name(const Entity_& node, std::string_view statement) {
    auto target = expression_field(node, "target");
    if (!target) return std::unexpected(std::move(target.error()));
    if (!is_kind(*target, NodeKind::Variable)) return fail(fmt::format("ET.{}.target must be ET.Variable", statement));
    auto name_value = target->get(std::string_view("name"));
    std::optional<String_> name = name_value ? name_value->narrow<String_>() : std::nullopt;
    if (!name) return fail(fmt::format("ET.{}.target.name must be a String", statement));
    return std::string(name->as_str());
}

std::expected<Array_, std::string> array_field(const Entity_& node, std::string_view statement,
                                               std::string_view field) {
    auto value = required_field(node, field);
    if (!value) return std::unexpected(std::move(value.error()));
    if (auto a = value->narrow<Array_>()) return *a;
    return fail(fmt::format("ET.{}.{} must be an Array", statement, field));
}

std::expected<bool, std::string> condition_holds(const Entity_& condition, const ExpressionBindings& bindings) {
    auto value = evaluate_expression(condition, bindings);
    if (!value) return std::unexpected(std::move(value.error()));
    return expression_truthiness(*value);
}

Step evaluate_statement(const Entity_& node, const ExpressionBindings& bindings);

Step evaluate_for(const Entity_& node, const ExpressionBindings& bindings) {
    auto name = target_name(node, "ForStatementBlock");
    if (!name) return fail(std::move(name.error()));
    auto iterable_node = expression_field(node, "iterable");
    if (!iterable_node) return fail(std::move(iterable_node.error()));
    auto iterable = evaluate_expression(*iterable_node, bindings);
    if (!iterable) return fail(std::move(iterable.error()));
    auto settled = settle_lazy_values(*iterable);
    if (!settled) return fail(std::move(settled.error()));
    auto items = settled->narrow<Array_>();
    if (!items) return fail("ET.ForStatementBlock.iterable must evaluate to Array, got " + debug_form(*settled));
    auto body = array_field(node, "ForStatementBlock", "body");
    if (!body) return fail(std::move(body.error()));
    auto else_body = array_field(node, "ForStatementBlock", "else_body");
    if (!else_body) return fail(std::move(else_body.error()));
    ArrayIterator it = items->into_iter();
    while (auto item = it.next()) {
        bindings.assign_local_name(*name, *item);
        auto outcome = evaluate_block(*body, bindings);
        if (!outcome) return outcome;
        if (outcome->kind == BlockOutcome::Kind::Return) return outcome;
        if (outcome->kind == BlockOutcome::Kind::Break) return completed();
    }
    return evaluate_block(*else_body, bindings);
}

Step evaluate_while(const Entity_& node, const ExpressionBindings& bindings) {
    auto condition = expression_field(node, "condition");
    if (!condition) return fail(std::move(condition.error()));
    auto body = array_field(node, "WhileStatementBlock", "body");
    if (!body) return fail(std::move(body.error()));
    auto else_body = array_field(node, "WhileStatementBlock", "else_body");
    if (!else_body) return fail(std::move(else_body.error()));
    for (;;) {
        auto holds = condition_holds(*condition, bindings);
        if (!holds) return fail(std::move(holds.error()));
        if (!*holds) return evaluate_block(*else_body, bindings);
        auto outcome = evaluate_block(*body, bindings);
        if (!outcome) return outcome;
        if (outcome->kind == BlockOutcome::Kind::Return) return outcome;
        if (outcome->kind == BlockOutcome::Kind::Break) return completed();
    }
}

Step evaluate_match(const Entity_& node, const ExpressionBindings& bindings) {
    auto subject_node = expression_field(node, "subject");
    if (!subject_node) return fail(std::move(subject_node.error()));
    auto subject = evaluate_expression(*subject_node, bindings);
    if (!subject) return fail(std::move(subject.error()));
    auto cases_value = required_field(node, "cases");
    if (!cases_value) return fail(std::move(cases_value.error()));
    auto cases = cases_value->narrow<Array_>();
    if (!cases) return fail("ET.MatchStatementBlock.cases must be an Array");
    ArrayIterator it = cases->into_iter();
    while (auto element = it.next()) {
        auto case_node = element->to_Entity();
        if (!case_node) return fail("ET.MatchStatementBlock.cases entries must be entities");
        if (statement_kind(*case_node) != StatementKind::MatchCase)
            return fail("ET.MatchStatementBlock.cases entries must be ET.MatchCaseBlock");
        auto pattern = expression_field(*case_node, "pattern");
        if (!pattern) return fail(std::move(pattern.error()));
        auto captures = match_semantic_pattern(*pattern, *subject, bindings);
        if (!captures) return fail(std::move(captures.error()));
        if (!*captures) continue;
        auto guard = required_field(*case_node, "guard");
        if (!guard) return fail(std::move(guard.error()));
        if (guard->variant() != Any0Variant::Nil) {
            auto guard_node = guard->to_Entity();
            if (!guard_node) return fail("ET.MatchCaseBlock.guard must be nil or a semantic expression");
            // The captures are seen by the guard only; the scope map gets them once the case is taken.
            const ExpressionBindings guard_bindings = bindings.child();
            for (const auto& [name, value] : **captures) guard_bindings.bind_name(name, value);
            auto holds = condition_holds(*guard_node, guard_bindings);
            if (!holds) return fail(std::move(holds.error()));
            if (!*holds) continue;
        }
        for (const auto& [name, value] : **captures) bindings.assign_local_name(name, value);
        auto body = array_field(*case_node, "MatchCaseBlock", "body");
        if (!body) return fail(std::move(body.error()));
        return evaluate_block(*body, bindings);
    }
    return completed();
}

Step evaluate_statement(const Entity_& node, const ExpressionBindings& bindings) {
    const DepthGuard depth;
    if (depth.exceeded()) return fail(std::string(kNestingTooDeep));
    switch (statement_kind(node)) {
    case StatementKind::Return: {
        auto value_node = expression_field(node, "value");
        if (!value_node) return fail(std::move(value_node.error()));
        auto value = evaluate_expression(*value_node, bindings);
        if (!value) return fail(std::move(value.error()));
        return BlockOutcome{BlockOutcome::Kind::Return, *value};
    }
    case StatementKind::Assignment: {
        auto name = target_name(node, "VariableAssignment");
        if (!name) return fail(std::move(name.error()));
        auto value_node = expression_field(node, "value");
        if (!value_node) return fail(std::move(value_node.error()));
        auto value = evaluate_expression(*value_node, bindings);
        if (!value) return fail(std::move(value.error()));
        bindings.assign_local_name(*name, *value);
        return completed();
    }
    case StatementKind::If: {
        auto condition = expression_field(node, "condition");
        if (!condition) return fail(std::move(condition.error()));
        auto holds = condition_holds(*condition, bindings);
        if (!holds) return fail(std::move(holds.error()));
        auto branch = array_field(node, "IfStatementBlock", *holds ? "then_body" : "else_body");
        if (!branch) return fail(std::move(branch.error()));
        return evaluate_block(*branch, bindings);
    }
    case StatementKind::For: return evaluate_for(node, bindings);
    case StatementKind::Break: return BlockOutcome{BlockOutcome::Kind::Break, std::nullopt};
    case StatementKind::Continue: return BlockOutcome{BlockOutcome::Kind::Continue, std::nullopt};
    case StatementKind::Match: return evaluate_match(node, bindings);
    case StatementKind::While: return evaluate_while(node, bindings);
    default: return fail("Unsupported SimpleQelMethod statement: " + node_type_text(node));
    }
}

}  // namespace

std::expected<BlockOutcome, std::string> evaluate_block(const Array_& statements, const ExpressionBindings& bindings) {
    ArrayIterator it = statements.into_iter();
    while (auto element = it.next()) {
        auto statement = element->to_Entity();
        if (!statement) return fail("ET.SimpleQelMethod.body entries must be statement entities");
        auto outcome = evaluate_statement(*statement, bindings);
        if (!outcome) return outcome;
        if (outcome->kind != BlockOutcome::Kind::Completed) return outcome;
    }
    return completed();
}

}  // namespace qel::various::expression_evaluator
