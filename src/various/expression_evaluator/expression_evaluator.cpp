#include "various/expression_evaluator/expression_evaluator.hpp"

#include <fmt/format.h>

#include <array>
#include <cstring>
#include <vector>

#include "fx/codebase_manager/op_call.hpp"
#include "fx/codebase_manager/pipeline_values.hpp"
#include "fx/type_store_manager/entity_type_encoding.hpp"
#include "kit/debug_text.hpp"
#include "kit/panic.hpp"
#include "layout_types/array_iterators.hpp"
#include "layout_types/container_walkers.hpp"
#include "layout_types/pipeline_values.hpp"
#include "layout_types/py_slice.hpp"
#include "layout_types/text_forms.hpp"
#include "qel_functions/evaluation/get_attr.hpp"
#include "qel_functions/evaluation/get_item.hpp"
#include "qel_functions/evaluation/pipe_operator.hpp"
#include "qel_functions/numbers/arithmetic.hpp"
#include "qel_functions/numbers/ordering.hpp"
#include "qel_functions/types/type_operations.hpp"
#include "union_types/type_string.hpp"
#include "various/equality.hpp"
#include "various/expression_evaluator/evaluator_parts.hpp"
#include "various/expression_evaluator/node_kinds.hpp"
#include "various/memory/builders.hpp"
#include "various/pending_services.hpp"

namespace qel::various::expression_evaluator {

using namespace layout_types;
namespace cm = fx::codebase_manager;
namespace mem = various::memory;
namespace num = qel_functions::numbers;

namespace {

constexpr std::array<std::string_view, static_cast<std::size_t>(NodeKind::Count)> kKindNames = {
    "LambdaFunction", "Value", "Variable", "FunctionCall", "FormatString", "FormatValue", "List", "Tuple", "Set",
    "Dict", "ListComprehension", "SetComprehension", "DictionaryComprehension", "IfElse", "NamedExpression", "And",
    "Or", "UnaryNot", "UnaryTilde", "UnaryPlus", "UnaryMinus", "Dot", "Pipe", "SquareBracket", "Equal", "NotEqual",
    "GreaterThan", "GreaterThanOrEqual", "LessThan", "LessThanOrEqual", "In", "NotIn", "Power", "Ampersand", "Add",
    "Subtract", "Multiply", "Divide", "Modulo", "FloorDivide", "RangeSlice", "ComprehensionFor"};

using Tokens = std::array<std::uint64_t, static_cast<std::size_t>(NodeKind::Count)>;

Tokens load_tokens() {
    Tokens t{};
    for (std::size_t i = 0; i < kKindNames.size(); ++i) {
        auto token = fx::type_store_manager::get_or_generate_encoding(kKindNames[i]);
        if (!token)
            panic(fmt::format("ExpressionEvaluator: could not get the entity type of {}: {}", kKindNames[i],
                              token.error()));
        t[i] = fx::type_store_manager::token_value(*token);
    }
    return t;
}

const Tokens& tokens() {
    static const Tokens t = load_tokens();
    return t;
}

thread_local int evaluation_depth = 0;

Outcome fail(std::string message) { return std::unexpected(std::move(message)); }

}  // namespace

std::uint64_t kind_token(NodeKind kind) { return tokens()[static_cast<std::size_t>(kind)]; }

NodeKind kind_of(const Entity_& node) {
    const std::uint64_t token = node.et_encoding();
    const Tokens& t = tokens();
    for (std::size_t i = 0; i < t.size(); ++i)
        if (t[i] == token) return static_cast<NodeKind>(i);
    return NodeKind::Count;
}

DepthGuard::DepthGuard() : exceeded_(evaluation_depth >= kMaxEvaluationDepth) { ++evaluation_depth; }
DepthGuard::~DepthGuard() { --evaluation_depth; }

std::string node_type_text(const Entity_& node) { return node._entity_type().pretty_print().first; }

Outcome required_field(const Entity_& node, std::string_view name) {
    if (auto v = node.get(name)) return *v;
    return fail(fmt::format("{} expression node has no '{}' field", node_type_text(node), name));
}

std::expected<Entity_, std::string> expression_field(const Entity_& node, std::string_view name) {
    auto v = required_field(node, name);
    if (!v) return std::unexpected(std::move(v.error()));
    if (auto e = v->to_Entity()) return *e;
    return std::unexpected(fmt::format("{}.{} is not an expression entity", node_type_text(node), name));
}

Outcome evaluate_child(const Any0_& value, const ExpressionBindings& bindings) {
    switch (value.variant()) {
    case Any0Variant::EntityUnidentifiedFields:
    case Any0Variant::EntityLocalNameFields:
    case Any0Variant::EntityUidFields: return evaluate_expression(*value.to_Entity(), bindings);
    case Any0Variant::SymbolicExpression: return evaluate_expression(value.as<SymbolicExpression_>()->ast(), bindings);
    default: return value;
    }
}

Outcome settle_lazy_values(Any0_ value) {
    constexpr int kMaxSteps = 100;
    for (int i = 0; i < kMaxSteps; ++i) {
        auto lazy = value.as<LazyValue_>();
        if (!lazy) return value;
        auto next = cm::evaluate_lazy_value(*lazy);
        if (!next) return fail(std::move(next.error()));
        value = *next;
    }
    if (value.as<LazyValue_>())
        return fail(fmt::format("Expression remained lazy after {} evaluation steps", kMaxSteps));
    return value;
}

std::expected<bool, std::string> expression_truthiness(const Any0_& value) {
    if (value.to_Int()) {
        static constexpr std::uint8_t kZero[5] = {10, 0, 0, 0, 0};
        return !semantic_equal(value, Any0_::from(Int32_::from_ptr(kZero)));
    }
    switch (value.variant()) {
    case Any0Variant::Float64: {
        static constexpr std::uint8_t kZero[9] = {16, 0, 0, 0, 0, 0, 0, 0, 0};
        return !semantic_equal(value, Any0_::from(Float64_::from_ptr(kZero)));
    }
    case Any0Variant::Bool: return value.as<Bool_>()->to_native();
    case Any0Variant::Nil: return false;
    default: break;
    }
    if (auto s = value.narrow<String_>()) return !s->as_str().empty();
    if (auto a = value.narrow<Array_>()) return !a->is_empty();
    if (auto s = value.narrow<Set_>()) return !s->is_empty();
    if (auto d = value.narrow<Dict_>()) return !d->is_empty();
    return std::unexpected("Boolean truthiness is not supported for value: " + debug_form(value));
}

std::expected<bool, std::string> evaluate_membership(const Any0_& item, const Any0_& container) {
    if (auto a = container.narrow<Array_>()) {
        ArrayIterator it = a->into_iter();
        while (auto e = it.next())
            if (semantic_equal(*e, item)) return true;
        return false;
    }
    if (auto s = container.narrow<Set_>()) return s->contains(item);
    if (auto d = container.narrow<Dict_>()) {
        IteratorKeysDict1 keys = d->keys();
        while (auto k = keys.next())
            if (semantic_equal(*k, item)) return true;
        return false;
    }
    if (auto text = container.narrow<String_>()) {
        auto sub = item.narrow<String_>();
        if (!sub) return std::unexpected(std::string("String membership requires a String item"));
        return union_types::string_contains(text->as_str(), sub->as_str());
    }
    return std::unexpected("Membership is not supported for container value: " + debug_form(container));
}

namespace {

// Evaluates every element first and builds afterwards: a builder is open on the shelf's
// frontier, so nothing else may be written while it is.
std::expected<std::vector<Any0_>, std::string> evaluate_elements(const Entity_& node,
                                                                 const ExpressionBindings& bindings) {
    auto elements = required_field(node, "elements");
    if (!elements) return std::unexpected(std::move(elements.error()));
    auto array = elements->narrow<Array_>();
    if (!array) return std::unexpected(fmt::format("{}.elements is not an Array", node_type_text(node)));
    std::vector<Any0_> out;
    ArrayIterator it = array->into_iter();
    while (auto e = it.next()) {
        auto v = evaluate_child(*e, bindings);
        if (!v) return std::unexpected(std::move(v.error()));
        out.push_back(*v);
    }
    return out;
}

Outcome evaluate_dict_literal(const Entity_& node, const ExpressionBindings& bindings) {
    auto key_vals = required_field(node, "key_vals");
    if (!key_vals) return key_vals;
    auto entries = key_vals->narrow<Array_>();
    if (!entries) return fail("ET.Dict.key_vals is not an Array");
    std::vector<std::pair<Any0_, Any0_>> pairs;
    ArrayIterator it = entries->into_iter();
    while (auto entry = it.next()) {
        auto pair = entry->narrow<Array_>();
        if (!pair) return fail("ET.Dict.key_vals entries must be Arrays");
        if (pair->length() != 2) return fail("ET.Dict.key_vals entries must contain exactly a key and value");
        ArrayIterator kv = pair->into_iter();
        const Any0_ key_node = *kv.next();
        const Any0_ value_node = *kv.next();
        auto key = evaluate_child(key_node, bindings);
        if (!key) return key;
        auto value = evaluate_child(value_node, bindings);
        if (!value) return value;
        pairs.emplace_back(*key, *value);
    }
    mem::DictMut_ d = mem::DictMut(mem::Shelf::Default);
    for (const auto& [k, v] : pairs) d = std::move(d).insert(k, v);
    return to_any0(std::move(d).freeze());
}

Outcome evaluate_boolean_operation(const Entity_& node, const ExpressionBindings& bindings, bool is_or) {
    auto operands = required_field(node, "operands_");
    if (!operands) return operands;
    auto array = operands->narrow<Array_>();
    if (!array) return fail(fmt::format("{}.operands_ is not an Array", node_type_text(node)));
    if (array->is_empty()) return fail(fmt::format("{} requires at least one operand", node_type_text(node)));
    ArrayIterator it = array->into_iter();
    Any0_ last;
    while (auto operand = it.next()) {
        auto v = evaluate_child(*operand, bindings);
        if (!v) return v;
        auto truth = expression_truthiness(*v);
        if (!truth) return fail(std::move(truth.error()));
        if (*truth == is_or) return *v;
        last = *v;
    }
    return last;
}

Outcome evaluate_if_else(const Entity_& node, const ExpressionBindings& bindings) {
    auto test_node = required_field(node, "test");
    if (!test_node) return test_node;
    auto test = evaluate_child(*test_node, bindings);
    if (!test) return test;
    auto truth = expression_truthiness(*test);
    if (!truth) return fail(std::move(truth.error()));
    auto branch = required_field(node, *truth ? "if_case" : "or_else_case");
    if (!branch) return branch;
    return evaluate_child(*branch, bindings);
}

Outcome evaluate_named_expression(const Entity_& node, const ExpressionBindings& bindings) {
    auto target = expression_field(node, "name");
    if (!target) return fail(std::move(target.error()));
    if (!is_kind(*target, NodeKind::Variable)) return fail("ET.NamedExpression.name must be an ET.Variable");
    auto name_value = target->get(std::string_view("name"));
    std::optional<String_> name = name_value ? name_value->narrow<String_>() : std::nullopt;
    if (!name) return fail("ET.NamedExpression.name.name is not a String");
    const std::string name_text(name->as_str());
    auto value_node = required_field(node, "value");
    if (!value_node) return value_node;
    auto value = evaluate_child(*value_node, bindings);
    if (!value) return value;
    bindings.assign_local_name(name_text, *value);
    return value;
}

// Unary plus and minus belong to the operations area; they are called by their UID, so the
// operation answers once it is registered.
Outcome call_by_uid(std::string_view fn_hash, const Any0_& argument) {
    const std::string uid = fmt::format("\xF0\x9F\xA7\x8A-{}-547665765756754367657671", fn_hash);
    auto op = qelop_empty_uid_new(uid);
    if (!op) return fail(std::move(op.error()));
    const Array_ args = mem::ArrayMut(mem::Shelf::Default).append(argument).freeze();
    const Dict_ kwargs = mem::DictMut(mem::Shelf::Default).freeze();
    return cm::qelop_empty_uid_call_method(*op, args, kwargs);
}

Outcome evaluate_unary(const Entity_& node, NodeKind kind, const ExpressionBindings& bindings) {
    auto operand_node = expression_field(node, "operand");
    if (!operand_node) return fail(std::move(operand_node.error()));
    auto operand = evaluate_expression(*operand_node, bindings);
    if (!operand) return operand;
    switch (kind) {
    case NodeKind::UnaryNot: {
        auto truth = expression_truthiness(*operand);
        if (!truth) return fail(std::move(truth.error()));
        return Any0_::from(Bool_::from_native(!*truth));
    }
    case NodeKind::UnaryTilde: return qel_functions::types::complement(*operand);
    case NodeKind::UnaryPlus: return call_by_uid("ab7ff45eb2a24e99cb5f", *operand);
    default: return call_by_uid("b4950004ace6dfd4f6bb", *operand);
    }
}

std::expected<std::pair<Any0_, Any0_>, std::string> evaluate_binary_operands(const Entity_& node,
                                                                              const ExpressionBindings& bindings) {
    auto lhs_node = expression_field(node, "lhs");
    if (!lhs_node) return std::unexpected(std::move(lhs_node.error()));
    auto lhs = evaluate_expression(*lhs_node, bindings);
    if (!lhs) return std::unexpected(std::move(lhs.error()));
    auto rhs_node = expression_field(node, "rhs");
    if (!rhs_node) return std::unexpected(std::move(rhs_node.error()));
    auto rhs = evaluate_expression(*rhs_node, bindings);
    if (!rhs) return std::unexpected(std::move(rhs.error()));
    return std::pair{*lhs, *rhs};
}

Outcome apply_binary(NodeKind kind, const Any0_& l, const Any0_& r) {
    switch (kind) {
    case NodeKind::Equal: return Any0_::from(Bool_::from_native(semantic_equal(l, r)));
    case NodeKind::NotEqual: return Any0_::from(Bool_::from_native(!semantic_equal(l, r)));
    case NodeKind::GreaterThan:
        return Any0_::from(Bool_::from_native(num::ordering(num::Ordering::GreaterThan, l, r)));
    case NodeKind::GreaterThanOrEqual:
        return Any0_::from(Bool_::from_native(num::ordering(num::Ordering::GreaterThanOrEqual, l, r)));
    case NodeKind::LessThan: return Any0_::from(Bool_::from_native(num::ordering(num::Ordering::LessThan, l, r)));
    case NodeKind::LessThanOrEqual:
        return Any0_::from(Bool_::from_native(num::ordering(num::Ordering::LessThanOrEqual, l, r)));
    case NodeKind::In:
    case NodeKind::NotIn: {
        auto in = evaluate_membership(l, r);
        if (!in) return fail(std::move(in.error()));
        return Any0_::from(Bool_::from_native(kind == NodeKind::In ? *in : !*in));
    }
    case NodeKind::Power: return num::arithmetic(num::Arithmetic::Power, l, r);
    case NodeKind::Ampersand: return qel_functions::types::ampersand_operator(l, r);
    case NodeKind::Add: return num::arithmetic(num::Arithmetic::Add, l, r);
    case NodeKind::Subtract: return num::arithmetic(num::Arithmetic::Subtract, l, r);
    case NodeKind::Multiply: return num::arithmetic(num::Arithmetic::Multiply, l, r);
    case NodeKind::Divide: return num::arithmetic(num::Arithmetic::DivideBy, l, r);
    case NodeKind::Modulo: return num::arithmetic(num::Arithmetic::Modulo, l, r);
    case NodeKind::FloorDivide: return num::arithmetic(num::Arithmetic::FloorDiv, l, r);
    default: return fail("");
    }
}

std::expected<PySlice_, std::string> evaluate_range_slice(const Entity_& node, const ExpressionBindings& bindings) {
    std::array<Any0_, 3> bounds;
    constexpr std::array<std::string_view, 3> kNames = {"start", "stop", "step"};
    for (std::size_t i = 0; i < 3; ++i) {
        auto field = required_field(node, kNames[i]);
        if (!field) return std::unexpected(std::move(field.error()));
        auto v = evaluate_child(*field, bindings);
        if (!v) return std::unexpected(std::move(v.error()));
        bounds[i] = *v;
    }
    return PySlice_::new_(bounds[0], bounds[1], bounds[2]);
}

Outcome evaluate_square_bracket(const Entity_& node, const ExpressionBindings& bindings) {
    auto lhs_node = expression_field(node, "lhs");
    if (!lhs_node) return fail(std::move(lhs_node.error()));
    auto lhs = evaluate_expression(*lhs_node, bindings);
    if (!lhs) return lhs;
    auto rhs_node = expression_field(node, "rhs");
    if (!rhs_node) return fail(std::move(rhs_node.error()));
    if (is_kind(*rhs_node, NodeKind::RangeSlice)) {
        auto slice = evaluate_range_slice(*rhs_node, bindings);
        if (!slice) return fail(std::move(slice.error()));
        return slice_value(*lhs, *slice);
    }
    auto rhs = evaluate_expression(*rhs_node, bindings);
    if (!rhs) return rhs;
    return qel_functions::evaluation::get_item(*lhs, *rhs);
}

constexpr std::string_view kFieldOpUid = "\xF0\x9F\xA7\x8A-3a551f2bea454c287346-547665765756754367657671";

Outcome evaluate_dot(const Entity_& node, const ExpressionBindings& bindings) {
    auto operands = evaluate_binary_operands(node, bindings);
    if (!operands) return fail(std::move(operands.error()));
    const auto& [lhs, rhs] = *operands;
    if (lhs.variant() == Any0Variant::FType) {
        auto name = rhs.narrow<String_>();
        if (!name) return fail("F field name is not a String");
        auto op = qelop_empty_uid_new(kFieldOpUid);
        if (!op) panic(op.error());
        const Array_ args = mem::ArrayMut(mem::Shelf::Default).append(rhs).freeze();
        const Dict_ kwargs = mem::DictMut(mem::Shelf::Default).freeze();
        auto chain = cm::qelop_empty_uid_call_method(*op, args, kwargs);
        if (!chain) return fail("Could not prepare F field operator: " + kit::debug_str(chain.error()));
        if (!chain->as<QelOpChain_>()) return fail("F field operator did not produce a QelOpChain");
        return chain;
    }
    return qel_functions::evaluation::get_attr(lhs, rhs);
}

Outcome evaluate_pipe(const Entity_& node, const ExpressionBindings& bindings) {
    auto lhs_node = expression_field(node, "lhs");
    if (!lhs_node) return fail(std::move(lhs_node.error()));
    auto lhs = evaluate_expression(*lhs_node, bindings);
    if (!lhs) return lhs;
    auto rhs_node = expression_field(node, "rhs");
    if (!rhs_node) return fail(std::move(rhs_node.error()));
    auto prepared = prepare_pipeline_operator(*rhs_node, bindings);
    if (!prepared) {
        auto rhs = evaluate_expression(*rhs_node, bindings);
        if (!rhs) return rhs;
        return settle_lazy_values(qel_functions::evaluation::pipe_operator(*lhs, *rhs));
    }
    const auto left_op = lhs->to_QelOp();
    std::optional<QelOpChain_> left_stage;
    if (left_op) {
        const Array_ args = mem::ArrayMut(mem::Shelf::Default).freeze();
        const Dict_ kwargs = mem::DictMut(mem::Shelf::Default).freeze();
        auto stage = cm::prepare_qelop_for_pipeline(*left_op, args, kwargs);
        if (!stage) return fail(std::move(stage.error()));
        left_stage = *stage;
    }
    if (prepared->collecting) {
        const CollectingOp_ collecting = *prepared->op.as<CollectingOp_>();
        if (left_stage) {
            auto joined = cm::combine_qelopchain_collectingop(*left_stage, collecting);
            if (!joined) return fail(std::move(joined.error()));
            return Any0_::from(*joined);
        }
        return settle_lazy_values(qel_functions::evaluation::pipe_run_now(*lhs, collecting));
    }
    const QelOpChain_ chain = *prepared->op.as<QelOpChain_>();
    if (left_stage) return Any0_::from(cm::combine_qelopchain_qelopchain(*left_stage, chain));
    return settle_lazy_values(Any0_::from(cm::combine_qelval_qelopchain(*lhs, chain)));
}

}  // namespace

std::expected<PreparedOperator, std::string> prepare_pipeline_operator(const Entity_& node,
                                                                       const ExpressionBindings& bindings) {
    const DepthGuard depth;
    if (depth.exceeded()) return std::unexpected(std::string(kNestingTooDeep));
    const Array_ no_args = mem::ArrayMut(mem::Shelf::Default).freeze();
    const Dict_ no_kwargs = mem::DictMut(mem::Shelf::Default).freeze();
    auto as_stage = [&](const QelOp_& op) -> std::expected<PreparedOperator, std::string> {
        auto chain = cm::prepare_qelop_for_pipeline(op, no_args, no_kwargs);
        if (!chain) return std::unexpected(std::move(chain.error()));
        return PreparedOperator{Any0_::from(*chain), false};
    };
    switch (kind_of(node)) {
    case NodeKind::Variable: {
        auto v = evaluate_expression(node, bindings);
        if (!v) return std::unexpected(std::move(v.error()));
        if (v->as<CollectingOp_>()) return PreparedOperator{*v, true};
        if (auto op = v->to_QelOp()) return as_stage(*op);
        return std::unexpected(std::string("Lambda pipeline RHS variable is not a QelOp or CollectingOp"));
    }
    case NodeKind::FunctionCall: {
        // The call's arguments are curried; the piped input becomes its first argument.
        auto function_value = required_field(node, "function");
        if (!function_value) return std::unexpected(std::move(function_value.error()));
        auto callee = evaluate_child(*function_value, bindings);
        if (!callee) return std::unexpected(std::move(callee.error()));
        auto arguments = evaluate_call_arguments(node, bindings);
        if (!arguments) return std::unexpected(std::move(arguments.error()));
        auto op = callee->to_QelOp();
        if (!op) return std::unexpected("Lambda pipeline RHS call target is not a QelOp: " + debug_form(*callee));
        auto chain = cm::prepare_qelop_for_pipeline(*op, arguments->args, arguments->kwargs);
        if (!chain) return std::unexpected(std::move(chain.error()));
        return PreparedOperator{Any0_::from(*chain), false};
    }
    case NodeKind::Dot: {
        auto v = evaluate_expression(node, bindings);
        if (!v) return std::unexpected(std::move(v.error()));
        if (auto op = v->to_QelOp()) return as_stage(*op);
        return std::unexpected("Lambda pipeline RHS attribute is not a QelOp: " + debug_form(*v));
    }
    case NodeKind::Pipe: {
        auto lhs_node = expression_field(node, "lhs");
        if (!lhs_node) return std::unexpected(std::move(lhs_node.error()));
        auto left = prepare_pipeline_operator(*lhs_node, bindings);
        if (!left) return left;
        auto rhs_node = expression_field(node, "rhs");
        if (!rhs_node) return std::unexpected(std::move(rhs_node.error()));
        auto right = prepare_pipeline_operator(*rhs_node, bindings);
        if (!right) return right;
        if (left->collecting)
            return std::unexpected(std::string("A CollectingOp can only terminate a composed lambda pipeline"));
        const QelOpChain_ left_chain = *left->op.as<QelOpChain_>();
        if (right->collecting) {
            auto joined = cm::combine_qelopchain_collectingop(left_chain, *right->op.as<CollectingOp_>());
            if (!joined) return std::unexpected(std::move(joined.error()));
            return PreparedOperator{Any0_::from(*joined), true};
        }
        return PreparedOperator{
            Any0_::from(cm::combine_qelopchain_qelopchain(left_chain, *right->op.as<QelOpChain_>())), false};
    }
    default:
        return std::unexpected("Lambda pipeline RHS must be a QelOp variable, call, or composition, got " +
                               node_type_text(node));
    }
}

Outcome evaluate_expression(const Entity_& node, const ExpressionBindings& bindings) {
    const DepthGuard depth;
    if (depth.exceeded()) return fail(std::string(kNestingTooDeep));
    if (!bindings.exact_nodes().empty()) {
        const Any0_ node_value = node.to_Any0();
        const ValueBytes bytes = node_value.to_bytes();
        for (const ExactNode& entry : bindings.exact_nodes()) {
            if (entry.node_bytes.size() != bytes.size() ||
                std::memcmp(entry.node_bytes.data(), bytes.data(), bytes.size()) != 0)
                continue;
            if (entry.value) return *entry.value;
            break;
        }
    }
    const NodeKind kind = kind_of(node);
    switch (kind) {
    case NodeKind::LambdaFunction: return materialize_lambda_expression(node, bindings);
    case NodeKind::Value: return required_field(node, "value");
    case NodeKind::Variable: {
        auto name_value = required_field(node, "name");
        if (!name_value) return name_value;
        auto name = name_value->narrow<String_>();
        if (!name) return fail("Variable.name is not a String");
        if (auto v = bindings.value_for_name(name->as_str())) return *v;
        return fail(fmt::format("Expression variable '{}' has no binding", name->as_str()));
    }
    case NodeKind::FunctionCall: return evaluate_function_call(node, bindings);
    case NodeKind::FormatString: return evaluate_format_string(node, bindings);
    case NodeKind::FormatValue: return evaluate_format_value(node, bindings);
    case NodeKind::List:
    case NodeKind::Tuple:
    case NodeKind::Set: {
        auto elements = evaluate_elements(node, bindings);
        if (!elements) return fail(std::move(elements.error()));
        const Array_ array = mem::array_from_iter(*elements);
        if (kind != NodeKind::Set) return to_any0(array);
        std::vector<Any0_> items;
        ArrayIterator it = array.into_iter();
        while (auto e = it.next()) items.push_back(*e);
        mem::SetMut_ s = mem::SetMut(mem::Shelf::Default);
        for (const Any0_& e : items) s = std::move(s).insert(e);
        return to_any0(std::move(s).freeze());
    }
    case NodeKind::Dict: return evaluate_dict_literal(node, bindings);
    case NodeKind::ListComprehension:
    case NodeKind::SetComprehension:
    case NodeKind::DictionaryComprehension: return evaluate_comprehension(node, kind, bindings);
    case NodeKind::IfElse: return evaluate_if_else(node, bindings);
    case NodeKind::NamedExpression: return evaluate_named_expression(node, bindings);
    case NodeKind::And:
    case NodeKind::Or: return evaluate_boolean_operation(node, bindings, kind == NodeKind::Or);
    case NodeKind::UnaryNot:
    case NodeKind::UnaryTilde:
    case NodeKind::UnaryPlus:
    case NodeKind::UnaryMinus: return evaluate_unary(node, kind, bindings);
    case NodeKind::Dot: return evaluate_dot(node, bindings);
    case NodeKind::Pipe: return evaluate_pipe(node, bindings);
    case NodeKind::SquareBracket: return evaluate_square_bracket(node, bindings);
    default: break;
    }
    auto operands = evaluate_binary_operands(node, bindings);
    if (!operands) return fail(std::move(operands.error()));
    if (kind >= NodeKind::Equal && kind <= NodeKind::FloorDivide)
        return apply_binary(kind, operands->first, operands->second);
    return fail("Unsupported expression node: " + node_type_text(node));
}

}  // namespace qel::various::expression_evaluator
