// Calls inside code stored as entities (ET.FunctionCall) and lambdas written there
// (ET.LambdaFunction). A call reaches type constructors, functions, lambdas, simple methods, op
// chains, ops named by UID and symbolic ops; a lambda node becomes a lambda value that carries the
// values of its free names as they are when the node is evaluated.
#include <fmt/format.h>

#include <vector>

#include "fx/codebase_manager/op_call.hpp"
#include "fx/type_store_manager/entity_type_encoding.hpp"
#include "layout_types/array_iterators.hpp"
#include "layout_types/callable_values.hpp"
#include "layout_types/container_walkers.hpp"
#include "layout_types/text_forms.hpp"
#include "union_types/qelop_calls.hpp"
#include "various/expression_evaluator/evaluator_parts.hpp"
#include "various/memory/builders.hpp"

// The "any target" method of `construct_from_type`: the callee is a type value.
namespace qel::qel_functions::qel_function_48f2caace7feebf11c56_547665765756 {
::qel::layout_types::Any0_ qel_method_bfc24d442c923218d311_547665765756(const ::qel::layout_types::Any0_& target,
                                                                        const ::qel::layout_types::Array_& args,
                                                                        const ::qel::layout_types::Dict_& kwargs);
}

namespace qel::various::expression_evaluator {

using namespace layout_types;
namespace cm = fx::codebase_manager;
namespace mem = various::memory;
namespace ut = union_types;

namespace {

Outcome fail(std::string message) { return std::unexpected(std::move(message)); }

bool is_constructor(const Any0_& v) {
    return v.as<LayoutTypeHeader1Byte_>() || v.as<FXType_>() || v.as<UnionType_>() || v.as<ErrorType_>() ||
           v.as<EntityType_>();
}

// The callee's failure rendered into the message of its kind.
Outcome callee_failed(std::string_view what, const CallOutcome& outcome) {
    if (outcome) return *outcome;
    return fail(fmt::format("Error calling {} from a lambda: {}", what, outcome.error().pretty_print(0, false).first));
}

}  // namespace

std::expected<CallArguments, std::string> evaluate_call_arguments(const Entity_& node,
                                                                  const ExpressionBindings& bindings) {
    auto args_value = required_field(node, "args");
    if (!args_value) return std::unexpected(std::move(args_value.error()));
    auto args = args_value->narrow<Array_>();
    if (!args) return std::unexpected(std::string("FunctionCall.args is not an Array"));
    auto kwargs_value = required_field(node, "kwargs");
    if (!kwargs_value) return std::unexpected(std::move(kwargs_value.error()));
    auto kwargs = kwargs_value->narrow<Dict_>();
    if (!kwargs) return std::unexpected(std::string("FunctionCall.kwargs is not a Dict"));

    std::vector<Any0_> values;
    ArrayIterator it = args->into_iter();
    while (auto element = it.next()) {
        const Any0_ argument = *element;
        if (auto entity = argument.to_Entity(); entity && is_kind(*entity, NodeKind::Pipe)) {
            // A pipe among the arguments is passed as the op chain it stands for; when it cannot
            // stand for one, it is an ordinary expression.
            auto prepared = prepare_pipeline_operator(*entity, bindings);
            if (prepared && !prepared->collecting) {
                values.push_back(prepared->op);
                continue;
            }
        }
        auto value = evaluate_child(argument, bindings);
        if (!value) return std::unexpected(std::move(value.error()));
        values.push_back(*value);
    }
    std::vector<std::pair<Any0_, Any0_>> entries;
    IteratorItemsDict1 items = kwargs->items();
    while (auto item = items.next()) {
        const Any0_ key = item->first;
        const Any0_ expression = item->second;
        if (!key.narrow<String_>()) return std::unexpected(std::string("FunctionCall keyword names must be Strings"));
        auto value = evaluate_child(expression, bindings);
        if (!value) return std::unexpected(std::move(value.error()));
        entries.emplace_back(key, *value);
    }
    mem::ArrayMut_ array = mem::ArrayMut(mem::Shelf::Default);
    for (const Any0_& v : values) array = std::move(array).append(v);
    mem::DictMut_ dict = mem::DictMut(mem::Shelf::Default);
    for (const auto& [k, v] : entries) dict = std::move(dict).insert(k, v);
    return CallArguments{std::move(array).freeze(), std::move(dict).freeze()};
}

Outcome evaluate_qelop_call(const QelOp_& op, const Array_& args, const Dict_& kwargs) {
    const Any0_ callee = to_any0(op);
    if (auto f = callee.as<Function_>(); f && !kwargs.is_empty())
        return callee_failed("Function with keyword arguments", function_call_with_args_and_kwargs(*f, args, kwargs));
    if (auto l = callee.as<Lambda_>()) return callee_failed("Lambda", lambda_call_with_args_and_kwargs(*l, args, kwargs));
    if (auto m = callee.as<SimpleQelMethod_>())
        return callee_failed("SimpleQelMethod", simple_qel_method_call_or_pipeline_partial(*m, args, kwargs));
    if (callee.as<QelOpEmptyHash_>()) return fail("not yet implemented: calling an op named by hash from a lambda");
    if (auto u = callee.as<QelOpEmptyUID_>()) return cm::qelop_empty_uid_call_method(*u, args, kwargs);
    if (!kwargs.is_empty())
        return fail("Direct lambda calls with keyword arguments are not supported for QelOp variant " +
                    callee.pretty_print(0, false).first);
    std::vector<Any0_> values;
    ArrayIterator it = args.into_iter();
    while (auto e = it.next()) values.push_back(*e);
    if (values.empty()) return fail("Calling a zero-argument QelOp from a lambda is not supported yet");
    if (values.size() > 6)
        return fail(fmt::format("Calling a QelOp with {} arguments from a lambda is not supported yet", values.size()));
    return ut::call_qelop(op, values);
}

Outcome evaluate_function_call(const Entity_& node, const ExpressionBindings& bindings) {
    auto function_node = expression_field(node, "function");
    if (!function_node) return fail(std::move(function_node.error()));
    if (is_kind(*function_node, NodeKind::Pipe)) {
        auto prepared = prepare_pipeline_operator(*function_node, bindings);
        if (!prepared) return fail(std::move(prepared.error()));
        if (prepared->collecting) return fail("A CollectingOp cannot be called directly from a lambda");
        auto arguments = evaluate_call_arguments(node, bindings);
        if (!arguments) return fail(std::move(arguments.error()));
        const QelOp_ chain = *prepared->op.to_QelOp();
        return evaluate_qelop_call(chain, arguments->args, arguments->kwargs);
    }
    auto callee = evaluate_child(to_any0(*function_node), bindings);
    if (!callee) return callee;
    auto arguments = evaluate_call_arguments(node, bindings);
    if (!arguments) return fail(std::move(arguments.error()));
    if (is_constructor(*callee))
        return qel_functions::qel_function_48f2caace7feebf11c56_547665765756::
            qel_method_bfc24d442c923218d311_547665765756(*callee, arguments->args, arguments->kwargs);
    if (auto op = callee->to_QelOp()) return evaluate_qelop_call(*op, arguments->args, arguments->kwargs);
    return fail("Lambda call target is not callable: " + debug_form(*callee));
}

Outcome materialize_lambda_expression(const Entity_& node, const ExpressionBindings& bindings) {
    if (node.to_Any0().variant() != Any0Variant::EntityUnidentifiedFields)
        return fail("ET.LambdaFunction must use unidentified entity fields");
    mem::DictMut_ ns = mem::DictMut(mem::Shelf::Default);
    if (auto given = node.get(std::string_view("ns"))) {
        auto dict = given->narrow<Dict_>();
        if (!dict) return fail("ET.LambdaFunction.ns must be a Dict");
        IteratorItemsDict1 items = dict->items();
        while (auto item = items.next()) ns = std::move(ns).insert(item->first, item->second);
    }
    std::vector<std::string> still_unbound;
    if (auto given = node.get(std::string_view("unbound_vars"))) {
        auto array = given->narrow<Array_>();
        if (!array) return fail("ET.LambdaFunction.unbound_vars must be an Array");
        ArrayIterator it = array->into_iter();
        while (auto e = it.next()) {
            auto name = e->narrow<String_>();
            if (!name) return fail("ET.LambdaFunction.unbound_vars entries must be Strings");
            const std::string text(name->as_str());
            if (auto bound = bindings.value_for_name(text))
                ns = std::move(ns).insert(std::string_view(text), *bound);
            else
                still_unbound.push_back(text);
        }
    }
    const Dict_ new_ns = std::move(ns).freeze();
    mem::ArrayMut_ unbound = mem::ArrayMut(mem::Shelf::Default);
    for (const std::string& name : still_unbound) unbound = std::move(unbound).append(std::string_view(name));
    const Array_ new_unbound = std::move(unbound).freeze();

    mem::DictMut_ fields = mem::DictMut(mem::Shelf::Default);
    IteratorItemsDict1 items = node.items();
    while (auto item = items.next()) {
        auto key = item->first.narrow<String_>();
        if (key && (key->as_str() == "ns" || key->as_str() == "unbound_vars")) continue;
        fields = std::move(fields).insert(item->first, item->second);
    }
    fields = std::move(fields).insert(std::string_view("ns"), new_ns);
    fields = std::move(fields).insert(std::string_view("unbound_vars"), new_unbound);
    const Dict_ new_fields = std::move(fields).freeze();
    auto entity = EntityUnidentifiedFields_::new_(node._entity_type(), new_fields);
    if (!entity) return fail(std::move(entity.error()));
    auto as_entity = Any0_::from(*entity).to_Entity();
    return Any0_::from(lambda_new(*as_entity));
}

}  // namespace qel::various::expression_evaluator
