// Running a simple method: bind the arguments, check them against their declared types (unless
// the caller already chose the method by them), run the body as a statement block, settle the
// returned value and check it against the declared return type.
#include <fmt/format.h>

#include "fx/codebase_manager/pipeline_values.hpp"
#include "layout_types/array_iterators.hpp"
#include "layout_types/callable_values.hpp"
#include "qel_functions/types/is_a.hpp"
#include "various/expression_evaluator/evaluator_parts.hpp"
#include "various/memory/error_builder.hpp"

namespace qel::various::expression_evaluator {

using namespace layout_types;
namespace mem = various::memory;

namespace {

constexpr std::string_view kLabel = "SimpleQelMethod";
constexpr int kMaxSettleSteps = 100;

std::unexpected<Any0_> evaluation_failure(std::string_view what) {
    return std::unexpected(error_with_what("EvaluationError", what));
}

std::string shown(const Any0_& v) { return v.pretty_print(0, false).first; }

bool is_simple_method(const Entity_& entity) {
    static const std::uint64_t token = [] {
        auto t = fx::type_store_manager::get_or_generate_encoding("SimpleQelMethod");
        if (!t) panic("ExpressionEvaluator: could not get the entity type of SimpleQelMethod: " + t.error());
        return fx::type_store_manager::token_value(*t);
    }();
    return entity.et_encoding() == token;
}

// An annotation stored in a "type" or "return_type" field, used as it is.
std::expected<Any0_, Any0_> annotation_type(const Any0_& annotation, std::string_view label) {
    if (auto t = annotation.to_Type()) return to_any0(*t);
    return evaluation_failure(
        fmt::format("SimpleQelMethod {} annotation must resolve to a Qel Type, got {}", label, shown(annotation)));
}

std::expected<void, Any0_> validate_arguments(const Entity_& method, const ExpressionBindings& bindings) {
    auto args_value = method.get(std::string_view("args"));
    std::optional<Array_> args = args_value ? args_value->narrow<Array_>() : std::nullopt;
    if (!args) return evaluation_failure("ET.SimpleQelMethod.args must be an Array");
    ArrayIterator it = args->into_iter();
    while (auto element = it.next()) {
        auto declaration = element->to_Entity();
        if (!declaration) return evaluation_failure("SimpleQelMethod parameters must be ET.Variable entities");
        auto annotation = declaration->get(std::string_view("type"));
        if (!annotation) continue;
        auto name_value = declaration->get(std::string_view("name"));
        std::optional<String_> name = name_value ? name_value->narrow<String_>() : std::nullopt;
        if (!name) return evaluation_failure("SimpleQelMethod parameter has no String name");
        const std::string text(name->as_str());
        auto type = annotation_type(*annotation, fmt::format("argument '{}'", text));
        if (!type) return std::unexpected(type.error());
        auto bound = bindings.value_for_name(text);
        if (!bound) return evaluation_failure(fmt::format("SimpleQelMethod argument '{}' was not bound", text));
        if (qel_functions::types::is_a(*bound, *type)) continue;
        const std::string what = fmt::format("SimpleQelMethod argument '{}' expected {}, received {}", text,
                                             shown(*type), shown(*bound));
        const Any0_ value = *bound;
        const Any0_ expected = *type;
        return std::unexpected(Any0_::from(mem::build_error_without_uid("FunctionArgumentError", [&](mem::DictMut_ d) {
            return std::move(d)
                .insert(std::string_view("what"), std::string_view(what))
                .insert(std::string_view("argument"), std::string_view(text))
                .insert(std::string_view("expected_type"), expected)
                .insert(std::string_view("actual_value"), value);
        })));
    }
    return {};
}

}  // namespace

std::expected<Any0_, Any0_> evaluate_simple_qel_method_with_input_policy(const Entity_& method, const Array_& args,
                                                                         const Dict_& kwargs,
                                                                         MethodInputPolicy policy) {
    if (!is_simple_method(method)) return evaluation_failure("SimpleQelMethod payload must be ET.SimpleQelMethod");
    auto bindings = prepare_callable_bindings(kLabel, kLabel, method, args, kwargs);
    if (!bindings) return std::unexpected(bindings.error());
    if (policy == MethodInputPolicy::Validate) {
        auto valid = validate_arguments(method, *bindings);
        if (!valid) return std::unexpected(valid.error());
    }
    auto body_value = method.get(std::string_view("body"));
    std::optional<Array_> body = body_value ? body_value->narrow<Array_>() : std::nullopt;
    if (!body) return evaluation_failure("ET.SimpleQelMethod.body must be an Array");
    auto outcome = evaluate_block(*body, *bindings);
    if (!outcome) return evaluation_failure(outcome.error());
    switch (outcome->kind) {
    case BlockOutcome::Kind::Completed: return evaluation_failure("SimpleQelMethod reached the end without a return");
    case BlockOutcome::Kind::Break: return evaluation_failure("break outside a loop in SimpleQelMethod");
    case BlockOutcome::Kind::Continue: return evaluation_failure("continue outside a loop in SimpleQelMethod");
    case BlockOutcome::Kind::Return: break;
    }
    Any0_ result = *outcome->value;
    for (int i = 0; i < kMaxSettleSteps && result.as<LazyValue_>(); ++i) {
        auto next = fx::codebase_manager::evaluate_lazy_value(*result.as<LazyValue_>());
        if (!next) return evaluation_failure(next.error());
        result = *next;
    }
    if (result.as<LazyValue_>())
        return evaluation_failure(fmt::format("Expression remained lazy after {} evaluation steps", kMaxSettleSteps));
    if (auto annotation = method.get(std::string_view("return_type"))) {
        auto type = annotation_type(*annotation, "return");
        if (!type) return std::unexpected(type.error());
        if (!qel_functions::types::is_a(result, *type)) {
            const std::string what = fmt::format(
                "SimpleQelMethod returned a value that violates its declared return type: expected {}, received {}",
                shown(*type), shown(result));
            const Any0_ expected = *type;
            return std::unexpected(
                Any0_::from(mem::build_error_without_uid("FunctionEvaluationError", [&](mem::DictMut_ d) {
                    return std::move(d)
                        .insert(std::string_view("what"), std::string_view(what))
                        .insert(std::string_view("phase"), std::string_view("return_type_validation"))
                        .insert(std::string_view("expected_type"), expected)
                        .insert(std::string_view("actual_value"), result);
                })));
        }
    }
    return result;
}

}  // namespace qel::various::expression_evaluator
