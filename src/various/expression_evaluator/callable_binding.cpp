// Binding the arguments of a lambda or simple method to its declared parameters. The same
// routines serve both callables; `label` ("Lambda", "SimpleQelMethod") and `type_name`
// ("LambdaFunction", "SimpleQelMethod") only fill the messages. A malformed callable is an
// "EvaluationError" value, arguments that do not fit are a "FunctionArgumentError" value.
#include <fmt/format.h>
#include <fmt/ranges.h>

#include <vector>

#include "kit/panic.hpp"
#include "layout_types/array_iterators.hpp"
#include "layout_types/callable_values.hpp"
#include "layout_types/container_walkers.hpp"
#include "various/expression_evaluator/evaluator_parts.hpp"
#include "various/memory/builders.hpp"

namespace qel::various::expression_evaluator {

using namespace layout_types;
namespace mem = various::memory;

namespace {

std::unexpected<Any0_> evaluation_failure(std::string what) {
    return std::unexpected(error_with_what("EvaluationError", what));
}
std::unexpected<Any0_> argument_failure(std::string what) {
    return std::unexpected(error_with_what("FunctionArgumentError", what));
}

bool has_key(const Dict_& kwargs, std::string_view name) { return kwargs.get(name).has_value(); }

Any0_ nil_value() {
    static const std::uint8_t kNil[2] = {7, 0};
    return qel_value_from_pointer_no_copy(kNil);
}

}  // namespace

std::expected<std::vector<ParameterSpec>, Any0_> callable_parameter_specs(std::string_view label,
                                                                          std::string_view type_name,
                                                                          const Entity_& entity) {
    auto args_value = entity.get(std::string_view("args"));
    std::optional<Array_> args = args_value ? args_value->narrow<Array_>() : std::nullopt;
    if (!args) return evaluation_failure(fmt::format("ET.{}.args must be an Array", type_name));
    std::vector<ParameterSpec> specs;
    ArrayIterator it = args->into_iter();
    while (auto element = it.next()) {
        auto declaration = element->to_Entity();
        if (!declaration || !is_kind(*declaration, NodeKind::Variable))
            return evaluation_failure(fmt::format("{} parameters must be ET.Variable entities", label));
        auto name_value = declaration->get(std::string_view("name"));
        std::optional<String_> name = name_value ? name_value->narrow<String_>() : std::nullopt;
        if (!name) return evaluation_failure(fmt::format("{} parameter has no String name", label));
        std::string text(name->as_str());
        for (const ParameterSpec& seen : specs)
            if (seen.name == text)
                return evaluation_failure(fmt::format("{} has duplicate parameter '{}'", label, text));
        specs.push_back(ParameterSpec{std::move(text), declaration->get(std::string_view("default")), *declaration});
    }
    return specs;
}

std::expected<bool, Any0_> callable_arguments_are_complete(std::string_view label, std::string_view type_name,
                                                           const Entity_& entity, const Array_& args,
                                                           const Dict_& kwargs) {
    auto specs = callable_parameter_specs(label, type_name, entity);
    if (!specs) return std::unexpected(specs.error());
    const std::uint64_t positional = args.length();
    if (positional > specs->size())
        return argument_failure(
            fmt::format("{} accepts at most {} argument(s), got {}", label, specs->size(), positional));
    IteratorKeysDict1 keys = kwargs.keys();
    while (auto key = keys.next()) {
        auto name = key->narrow<String_>();
        if (!name) return argument_failure(fmt::format("{} keyword names must be Strings", label));
        bool known = false;
        for (const ParameterSpec& spec : *specs) known = known || spec.name == name->as_str();
        if (!known)
            return argument_failure(fmt::format("{} got an unexpected keyword argument '{}'", label, name->as_str()));
    }
    bool complete = true;
    for (std::size_t i = 0; i < specs->size(); ++i) {
        const ParameterSpec& spec = (*specs)[i];
        const bool by_keyword = has_key(kwargs, spec.name);
        if (i < positional && by_keyword)
            return argument_failure(fmt::format("{} argument '{}' was supplied more than once", label, spec.name));
        if (i >= positional && !by_keyword && !spec.default_value) complete = false;
    }
    return complete;
}

std::expected<bool, Any0_> callable_arguments_complete_after_pipeline_arg(std::string_view label,
                                                                          std::string_view type_name,
                                                                          const Entity_& entity,
                                                                          const Array_& args, const Dict_& kwargs) {
    mem::ArrayMut_ with_input = mem::ArrayMut(mem::Shelf::Default).append(nil_value());
    ArrayIterator it = args.into_iter();
    while (auto e = it.next()) with_input = std::move(with_input).append(*e);
    const Array_ shifted = std::move(with_input).freeze();
    return callable_arguments_are_complete(label, type_name, entity, shifted, kwargs);
}

std::expected<ExpressionBindings, Any0_> prepare_callable_bindings(std::string_view label, std::string_view type_name,
                                                                   const Entity_& entity, const Array_& args,
                                                                   const Dict_& kwargs) {
    auto specs = callable_parameter_specs(label, type_name, entity);
    if (!specs) return std::unexpected(specs.error());
    auto complete = callable_arguments_are_complete(label, type_name, entity, args, kwargs);
    if (!complete) return std::unexpected(complete.error());
    ExpressionBindings bindings;
    if (auto ns_value = entity.get(std::string_view("ns"))) {
        auto ns = ns_value->narrow<Dict_>();
        if (!ns) return evaluation_failure(fmt::format("ET.{}.ns must be a Dict", type_name));
        IteratorItemsDict1 items = ns->items();
        while (auto item = items.next()) {
            auto name = item->first.narrow<String_>();
            if (!name) return evaluation_failure(fmt::format("ET.{}.ns keys must be Strings", type_name));
            bindings.bind_name(name->as_str(), item->second);
        }
    }
    const std::uint64_t positional = args.length();
    ArrayIterator positional_it = args.into_iter();
    for (std::size_t i = 0; i < specs->size(); ++i) {
        const ParameterSpec& spec = (*specs)[i];
        std::optional<Any0_> by_position;
        if (i < positional) {
            by_position = positional_it.next();
            if (!by_position) panic("argument index was checked against the Array length");
        }
        std::optional<Any0_> by_keyword = kwargs.get(spec.name);
        if (by_position && by_keyword)
            return argument_failure(fmt::format("{} argument '{}' was supplied more than once", label, spec.name));
        std::optional<Any0_> bound = by_position ? by_position : by_keyword ? by_keyword : spec.default_value;
        if (!bound) return argument_failure(fmt::format("{} requires argument '{}'", label, spec.name));
        bindings.bind_name(spec.name, *bound);
    }
    if (auto unbound_value = entity.get(std::string_view("unbound_vars"))) {
        auto unbound = unbound_value->narrow<Array_>();
        if (!unbound) return evaluation_failure(fmt::format("ET.{}.unbound_vars must be an Array", type_name));
        std::vector<std::string> names;
        ArrayIterator it = unbound->into_iter();
        while (auto e = it.next())
            if (auto name = e->narrow<String_>()) names.push_back(fmt::format("\"{}\"", name->as_str()));
        if (!names.empty())
            return evaluation_failure(
                fmt::format("{} has unresolved variable binding(s): [{}]", label, fmt::join(names, ", ")));
    }
    return bindings;
}

}  // namespace qel::various::expression_evaluator
