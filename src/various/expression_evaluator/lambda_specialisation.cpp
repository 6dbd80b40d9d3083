// Specialising a lambda when its value is made: captured names (other than parameters) are put
// in place of their variables, and closed subexpressions of safe kinds are evaluated once and
// replaced by their values. Nothing inside the body fails: what cannot be specialised, or whose
// evaluation fails, stays as written, so runtime errors still surface when the lambda is called.
#include <fmt/format.h>

#include <cstring>
#include <optional>
#include <utility>
#include <vector>

#include "layout_types/array_iterators.hpp"
#include "layout_types/container_walkers.hpp"
#include "layout_types/text_forms.hpp"
#include "union_types/type_definitions.hpp"
#include "various/expression_evaluator/evaluator_parts.hpp"
#include "various/memory/builders.hpp"

namespace qel::various::expression_evaluator {

using namespace layout_types;
namespace mem = various::memory;

namespace {

using Environment = std::vector<std::pair<std::string, Any0_>>;

// A specialised node: a value known now, or a (possibly rebuilt) node.
struct Specialised {
    std::optional<Any0_> constant;
    std::optional<Entity_> node;
};

bool is_expression(const Any0_& v) { return v.variant() == Any0Variant::EntityUnidentifiedFields; }

std::optional<Any0_> bound(const Environment& env, std::string_view name) {
    for (const auto& [n, v] : env)
        if (n == name) return v;
    return std::nullopt;
}

bool is_opaque(NodeKind k) {
    return k == NodeKind::LambdaFunction || k == NodeKind::Pipe || k == NodeKind::NamedExpression ||
           k == NodeKind::ListComprehension || k == NodeKind::SetComprehension ||
           k == NodeKind::DictionaryComprehension;
}
bool is_binding(NodeKind k) {
    return k == NodeKind::NamedExpression || k == NodeKind::ListComprehension || k == NodeKind::SetComprehension ||
           k == NodeKind::DictionaryComprehension;
}
bool is_safe_unary(NodeKind k) { return k >= NodeKind::UnaryNot && k <= NodeKind::UnaryMinus; }
bool is_safe_binary(NodeKind k) {
    return k == NodeKind::Dot || k == NodeKind::SquareBracket || (k >= NodeKind::Equal && k <= NodeKind::FloorDivide);
}

bool known_binary_is_evaluable(NodeKind k, const Any0_& left) {
    if (k == NodeKind::Dot) {
        if (left.to_Entity() || left.narrow<Dict_>() || left.as<FXSymbolType_>()) return true;
        if (auto l = left.as<LayoutTypeHeader1Byte_>()) return l->code() == 30;
        if (left.as<UnionType_>()) {
            const ValueBytes mine = left.to_bytes();
            const Any0_ error_type = to_any0(union_types::Error());  // its bytes may live inside the handle
            const ValueBytes error = error_type.to_bytes();
            return mine.size() == error.size() && std::memcmp(mine.data(), error.data(), mine.size()) == 0;
        }
        return false;
    }
    if (k == NodeKind::SquareBracket)
        return left.narrow<Array_>() || left.narrow<Dict_>() || left.narrow<String_>() || left.narrow<Bytes_>();
    return true;
}

// A division of a constant by a zero number is left for the call to report; folding it would
// turn the division's failure (or its infinite quotient) into a stored constant.
bool divides_by_zero(NodeKind k, const Any0_& right) {
    if (k != NodeKind::Divide && k != NodeKind::FloorDivide && k != NodeKind::Modulo) return false;
    if (right.narrow<String_>() || right.narrow<Array_>() || right.narrow<Set_>() || right.narrow<Dict_>() ||
        right.variant() == Any0Variant::Nil)
        return false;
    auto truth = expression_truthiness(right);
    return truth && !*truth;
}

// The node's value in an empty environment; none when evaluating it fails or gives an error
// value, so that the failure surfaces when the lambda is called.
std::optional<Any0_> evaluate_closed(const Entity_& node) {
    auto value = evaluate_expression(node, ExpressionBindings());
    if (!value) return std::nullopt;
    auto settled = settle_lazy_values(*value);
    if (!settled || settled->narrow<Error_>()) return std::nullopt;
    return *settled;
}

bool node_contains_binding(const Entity_& node);

bool container_contains_binding(const Any0_& v) {
    if (is_expression(v)) return node_contains_binding(*v.to_Entity());
    if (auto a = v.narrow<Array_>()) {
        ArrayIterator it = a->into_iter();
        while (auto e = it.next())
            if (container_contains_binding(*e)) return true;
        return false;
    }
    if (auto d = v.narrow<Dict_>()) {
        IteratorItemsDict1 items = d->items();
        while (auto item = items.next())
            if (container_contains_binding(item->second)) return true;
    }
    return false;
}

bool node_contains_binding(const Entity_& node) {
    const DepthGuard depth;
    if (depth.exceeded()) return true;  // too deep to look through: replace nothing
    const NodeKind k = kind_of(node);
    if (k == NodeKind::LambdaFunction || k == NodeKind::Value) return false;
    if (is_binding(k)) return true;
    IteratorItemsDict1 items = node.items();
    while (auto item = items.next())
        if (container_contains_binding(item->second)) return true;
    return false;
}

std::expected<Entity_, std::string> specialized_node(const Specialised& s) {
    if (!s.constant) return *s.node;
    mem::DictMut_ fields = mem::DictMut(mem::Shelf::Default).insert(std::string_view("value"), *s.constant);
    const Dict_ dict = std::move(fields).freeze();
    auto type = EntityType_::new_("Value");
    if (!type) return std::unexpected("Could not construct ET.Value: " + type.error());
    auto built = EntityUnidentifiedFields_::new_(*type, dict);
    if (!built) return std::unexpected("Could not construct ET.Value: " + built.error());
    return *Any0_::from(*built).to_Entity();
}

std::expected<Entity_, std::string> rebuild_node(const Entity_& node,
                                                 const std::vector<std::pair<std::string_view, Any0_>>& replacements) {
    std::vector<std::pair<Any0_, Any0_>> entries;
    IteratorItemsDict1 items = node.items();
    while (auto item = items.next()) {
        auto name = item->first.narrow<String_>();
        if (!name) return std::unexpected(std::string("Expression entity field name is not a String"));
        Any0_ value = item->second;
        for (const auto& [field, replacement] : replacements)
            if (name->as_str() == field) value = replacement;
        entries.emplace_back(item->first, value);
    }
    mem::DictMut_ fields = mem::DictMut(mem::Shelf::Default);
    for (const auto& [k, v] : entries) fields = std::move(fields).insert(k, v);
    const Dict_ dict = std::move(fields).freeze();
    auto built = EntityUnidentifiedFields_::new_(node._entity_type(), dict);
    if (!built) return std::unexpected("Could not rebuild expression node: " + built.error());
    return *Any0_::from(*built).to_Entity();
}

Specialised specialize_node(const Entity_& node, const Environment& env);

// The specialised value and whether it is closed.
std::expected<std::pair<Any0_, bool>, std::string> specialize_container_value(const Any0_& v, const Environment& env) {
    if (is_expression(v)) {
        const Specialised s = specialize_node(*v.to_Entity(), env);
        auto n = specialized_node(s);
        if (!n) return std::unexpected(std::move(n.error()));
        return std::pair{n->to_Any0(), s.constant.has_value()};
    }
    if (auto a = v.narrow<Array_>()) {
        std::vector<Any0_> elements;
        bool closed = true;
        ArrayIterator it = a->into_iter();
        while (auto e = it.next()) {
            auto s = specialize_container_value(*e, env);
            if (!s) return std::unexpected(std::move(s.error()));
            elements.push_back(s->first);
            closed = closed && s->second;
        }
        mem::ArrayMut_ out = mem::ArrayMut(mem::Shelf::Default);
        for (const Any0_& e : elements) out = std::move(out).append(e);
        return std::pair{to_any0(std::move(out).freeze()), closed};
    }
    if (auto d = v.narrow<Dict_>()) {
        std::vector<std::pair<Any0_, Any0_>> entries;
        bool closed = true;
        IteratorItemsDict1 items = d->items();
        while (auto item = items.next()) {
            auto k = specialize_container_value(item->first, env);
            if (!k) return std::unexpected(std::move(k.error()));
            auto s = specialize_container_value(item->second, env);
            if (!s) return std::unexpected(std::move(s.error()));
            entries.emplace_back(k->first, s->first);
            closed = closed && k->second && s->second;
        }
        mem::DictMut_ out = mem::DictMut(mem::Shelf::Default);
        for (const auto& [k, s] : entries) out = std::move(out).insert(k, s);
        return std::pair{to_any0(std::move(out).freeze()), closed};
    }
    return std::pair{v, true};
}

Specialised unchanged(const Entity_& node) { return Specialised{std::nullopt, node}; }

Specialised folded_or(const Entity_& rebuilt, bool may_fold) {
    if (may_fold)
        if (auto v = evaluate_closed(rebuilt)) return Specialised{*v, std::nullopt};
    return Specialised{std::nullopt, rebuilt};
}

// Every field value specialised; the rebuilt node and whether all were closed.
std::optional<std::pair<Entity_, bool>> specialize_fields(const Entity_& node, const Environment& env) {
    std::vector<std::pair<std::string, Any0_>> replaced;
    bool closed = true;
    IteratorItemsDict1 items = node.items();
    while (auto item = items.next()) {
        auto name = item->first.narrow<String_>();
        if (!name) return std::nullopt;
        auto s = specialize_container_value(item->second, env);
        if (!s) return std::nullopt;
        replaced.emplace_back(std::string(name->as_str()), s->first);
        closed = closed && s->second;
    }
    std::vector<std::pair<std::string_view, Any0_>> replacements;
    for (const auto& [n, v] : replaced) replacements.emplace_back(n, v);
    auto rebuilt = rebuild_node(node, replacements);
    if (!rebuilt) return std::nullopt;
    return std::pair{*rebuilt, closed};
}

Specialised specialize_call(const Entity_& node, const Environment& env) {
    auto function = node.get(std::string_view("function"));
    auto args_value = node.get(std::string_view("args"));
    auto kwargs_value = node.get(std::string_view("kwargs"));
    if (!function || !is_expression(*function) || !args_value || !kwargs_value) return unchanged(node);
    auto args = args_value->narrow<Array_>();
    auto kwargs = kwargs_value->narrow<Dict_>();
    if (!args || !kwargs) return unchanged(node);
    const Specialised callee = specialize_node(*function->to_Entity(), env);
    const bool constructor = callee.constant && (callee.constant->as<FXType_>() || callee.constant->as<EntityType_>() ||
                                                 callee.constant->as<ErrorType_>());
    std::vector<Any0_> new_args;
    ArrayIterator it = args->into_iter();
    while (auto e = it.next()) {
        if (!is_expression(*e)) return unchanged(node);
        auto n = specialized_node(specialize_node(*e->to_Entity(), env));
        if (!n) return unchanged(node);
        new_args.push_back(n->to_Any0());
    }
    std::vector<std::pair<Any0_, Any0_>> new_kwargs;
    bool keywords_constant = true;
    IteratorItemsDict1 items = kwargs->items();
    while (auto item = items.next()) {
        if (!is_expression(item->second)) return unchanged(node);
        const Specialised s = specialize_node(*item->second.to_Entity(), env);
        keywords_constant = keywords_constant && s.constant.has_value();
        auto n = specialized_node(s);
        if (!n) return unchanged(node);
        new_kwargs.emplace_back(item->first, n->to_Any0());
    }
    auto callee_node = specialized_node(callee);
    if (!callee_node) return unchanged(node);
    mem::ArrayMut_ a = mem::ArrayMut(mem::Shelf::Default);
    for (const Any0_& v : new_args) a = std::move(a).append(v);
    const Array_ built_args = std::move(a).freeze();
    mem::DictMut_ d = mem::DictMut(mem::Shelf::Default);
    for (const auto& [k, v] : new_kwargs) d = std::move(d).insert(k, v);
    const Dict_ built_kwargs = std::move(d).freeze();
    auto rebuilt = rebuild_node(node, {{"function", callee_node->to_Any0()},
                                       {"args", to_any0(built_args)},
                                       {"kwargs", to_any0(built_kwargs)}});
    if (!rebuilt) return unchanged(node);
    return folded_or(*rebuilt, constructor && new_args.empty() && keywords_constant);
}

Specialised specialize_node(const Entity_& node, const Environment& env) {
    const DepthGuard depth;
    if (depth.exceeded()) return unchanged(node);
    const NodeKind k = kind_of(node);
    switch (k) {
    case NodeKind::Value:
        if (auto v = node.get(std::string_view("value"))) return Specialised{*v, std::nullopt};
        return unchanged(node);
    case NodeKind::Variable: {
        auto name_value = node.get(std::string_view("name"));
        std::optional<String_> name = name_value ? name_value->narrow<String_>() : std::nullopt;
        if (name)
            if (auto v = bound(env, name->as_str())) return Specialised{*v, std::nullopt};
        return unchanged(node);
    }
    default: break;
    }
    if (is_opaque(k)) return unchanged(node);
    if (k == NodeKind::List || k == NodeKind::Tuple || k == NodeKind::Set || k == NodeKind::Dict) {
        auto fields = specialize_fields(node, env);
        if (!fields) return unchanged(node);
        return folded_or(fields->first, fields->second);
    }
    if (k == NodeKind::FunctionCall) return specialize_call(node, env);
    if (is_safe_binary(k)) {
        auto lhs = node.get(std::string_view("lhs"));
        auto rhs = node.get(std::string_view("rhs"));
        if (!lhs || !rhs || !is_expression(*lhs) || !is_expression(*rhs)) return unchanged(node);
        const Specialised left = specialize_node(*lhs->to_Entity(), env);
        const Specialised right = specialize_node(*rhs->to_Entity(), env);
        const bool may_fold = left.constant && right.constant && known_binary_is_evaluable(k, *left.constant) &&
                              !divides_by_zero(k, *right.constant);
        auto l = specialized_node(left);
        auto r = specialized_node(right);
        if (!l || !r) return unchanged(node);
        auto rebuilt = rebuild_node(node, {{"lhs", l->to_Any0()}, {"rhs", r->to_Any0()}});
        if (!rebuilt) return unchanged(node);
        return folded_or(*rebuilt, may_fold);
    }
    if (is_safe_unary(k)) {
        auto operand = node.get(std::string_view("operand"));
        if (!operand || !is_expression(*operand)) return unchanged(node);
        const Specialised inner = specialize_node(*operand->to_Entity(), env);
        auto n = specialized_node(inner);
        if (!n) return unchanged(node);
        auto rebuilt = rebuild_node(node, {{"operand", n->to_Any0()}});
        if (!rebuilt) return unchanged(node);
        return folded_or(*rebuilt, inner.constant.has_value());
    }
    auto fields = specialize_fields(node, env);
    if (!fields) return unchanged(node);
    return unchanged(fields->first);
}

}  // namespace

std::expected<Entity_, std::string> specialize_lambda_entity(const Entity_& lambda) {
    if (!is_kind(lambda, NodeKind::LambdaFunction))
        return std::unexpected("specialize_lambda_ast expects ET.LambdaFunction, got " + node_type_text(lambda));
    auto args_value = lambda.get(std::string_view("args"));
    std::optional<Array_> args = args_value ? args_value->narrow<Array_>() : std::nullopt;
    if (!args) return std::unexpected(std::string("ET.LambdaFunction.args must be an Array"));
    std::vector<std::string> parameters;
    ArrayIterator it = args->into_iter();
    while (auto e = it.next()) {
        auto declaration = e->to_Entity();
        if (!declaration || !is_kind(*declaration, NodeKind::Variable))
            return std::unexpected(std::string("ET.LambdaFunction.args entries must be ET.Variable entities"));
        auto name_value = declaration->get(std::string_view("name"));
        std::optional<String_> name = name_value ? name_value->narrow<String_>() : std::nullopt;
        if (!name) return std::unexpected(std::string("ET.LambdaFunction argument names must be Strings"));
        parameters.emplace_back(name->as_str());
    }
    Environment env;
    if (auto ns_value = lambda.get(std::string_view("ns"))) {
        auto ns = ns_value->narrow<Dict_>();
        if (!ns) return std::unexpected(std::string("ET.LambdaFunction.ns must be a Dict"));
        IteratorItemsDict1 items = ns->items();
        while (auto item = items.next()) {
            auto name = item->first.narrow<String_>();
            if (!name) return std::unexpected(std::string("ET.LambdaFunction.ns keys must be Strings"));
            bool is_parameter = false;
            for (const std::string& p : parameters) is_parameter = is_parameter || p == name->as_str();
            if (!is_parameter) env.emplace_back(std::string(name->as_str()), item->second);
        }
    }
    auto body_value = lambda.get(std::string_view("body"));
    if (!body_value || !is_expression(*body_value))
        return std::unexpected(std::string("ET.LambdaFunction.body must be an unidentified expression entity"));
    const Entity_ body = *body_value->to_Entity();
    if (node_contains_binding(body)) env.clear();
    auto new_body = specialized_node(specialize_node(body, env));
    if (!new_body) return std::unexpected(std::move(new_body.error()));
    return rebuild_node(lambda, {{"body", new_body->to_Any0()}});
}

}  // namespace qel::various::expression_evaluator
