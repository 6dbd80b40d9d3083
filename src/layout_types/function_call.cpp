// Calling a function value: the methods are tried in table order, each binding the whole
// positional list (bound arguments first) and, for a lambda implementation, the keyword
// arguments by parameter name; the first method whose every position is filled and type-tested
// runs, and its outcome is the call's. A method that accepted the arguments with positions still
// empty makes the call a partial application instead.
#include <fmt/format.h>

#include "kit/panic.hpp"
#include "layout_types/callable_values.hpp"
#include "qel_functions/types/is_a.hpp"
#include "union_types/qelop_calls.hpp"
#include "union_types/type_string.hpp"
#include "various/memory/builders.hpp"

namespace qel::layout_types {

namespace mem = various::memory;

namespace {

constexpr std::size_t kMaxOpArguments = 6;

Any0_ failure(std::string_view what) { return error_with_what("FunctionEvaluationError", what); }

// The layout's name and the value's text form: how call failures name the values they met.
std::string debug_text(const Any0_& v) { return fmt::format("{}({})", v.layout().name, v.pretty_print(0, false).first); }

Dict_ empty_dict() { return mem::DictMut(mem::Shelf::Default).freeze(); }

enum class Fit { Rejected, Incomplete, Complete };

struct Trial {
    Fit fit = Fit::Rejected;
    std::vector<Any0_> slots;  // filled in position order when complete
};

// Steps each method through binding and type tests; nothing is written.
Trial try_method(const FunctionMethod& method, std::span<const Any0_> positional,
                 std::span<const std::pair<Any0_, Any0_>> keywords) {
    const std::size_t m = static_cast<std::size_t>(method.signature.length());
    const auto names = function_lambda_argument_names(method.implementation);
    if (names && names->size() != m) return {};
    if (positional.size() > m) return {};
    std::vector<std::optional<Any0_>> slots(m);
    for (std::size_t i = 0; i < positional.size(); ++i) slots[i] = positional[i];
    if (!keywords.empty() && !names) return {};
    for (const auto& [key, value] : keywords) {
        auto text = key.narrow<String_>();
        if (!text) return {};
        std::size_t at = m;
        for (std::size_t i = 0; i < m; ++i) {
            if ((*names)[i] == text->as_str()) {
                at = i;
                break;
            }
        }
        if (at == m || slots[at]) return {};
        slots[at] = value;
    }
    ArrayIterator patterns = method.signature.into_iter();
    bool complete = true;
    for (std::size_t i = 0; i < m; ++i) {
        auto pattern = patterns.next();
        if (!slots[i]) {
            complete = false;
            continue;
        }
        if (!pattern || !pattern->to_Type()) return {};
        if (!qel_functions::types::is_a(*slots[i], *pattern)) return {};
    }
    if (!complete) return {Fit::Incomplete, {}};
    Trial t{Fit::Complete, {}};
    for (auto& s : slots) t.slots.push_back(*s);
    return t;
}

// The op call's failure text as the call's failure.
CallOutcome from_op_call(std::expected<Any0_, std::string> r) {
    if (!r) return std::unexpected(failure(r.error()));
    return *r;
}

CallOutcome invoke(const FunctionMethod& method, const std::vector<Any0_>& slots) {
    const Array_ r = mem::array_from_iter(slots);
    const Any0_& implementation = method.implementation;
    if (auto sm = implementation.as<SimpleQelMethod_>()) {
        if (inputs_are_covered_by_signature(*sm, method.signature))
            return simple_qel_method_call_with_prevalidated_inputs(*sm, r);
        return simple_qel_method_call_with_args(*sm, r);
    }
    if (auto l = implementation.as<Lambda_>()) return lambda_call_with_args_and_kwargs(*l, r, empty_dict());
    auto op = implementation.to_QelOp();
    if (!op) return std::unexpected(failure("Function method implementations must be Lambda values or QelOps"));
    if (slots.size() > kMaxOpArguments)
        return std::unexpected(failure(fmt::format("Function methods support at most 6 arguments, got {}", slots.size())));
    // Only a content not made by `new` has an empty signature; an op needs its piped input.
    if (slots.empty()) return std::unexpected(failure("Function methods need at least one argument, got 0"));
    return from_op_call(union_types::call_qelop(*op, slots));
}

std::vector<std::pair<Any0_, Any0_>> pairs_of(const Dict_& d) {
    std::vector<std::pair<Any0_, Any0_>> out;
    IteratorItemsDict1 it = d.items();
    while (auto kv = it.next()) out.push_back(*kv);
    return out;
}

std::vector<Any0_> elements_of(const Array_& a) {
    std::vector<Any0_> out;
    ArrayIterator it = a.into_iter();
    while (auto e = it.next()) out.push_back(*e);
    return out;
}

}  // namespace

CallOutcome function_call_with_args_and_kwargs(const Function_& f, const Array_& args, const Dict_& kwargs) {
    auto content = function_content(f);
    if (!content) return std::unexpected(failure("Function content must be a Function literal method table"));
    auto methods = function_methods(*content);
    if (!methods) return std::unexpected(failure("Function content must contain a valid `methods` array"));
    auto bound_args_value = content->get(std::string_view("bound_args"));
    auto bound_kwargs_value = content->get(std::string_view("bound_kwargs"));
    std::optional<Array_> bound_args = bound_args_value ? bound_args_value->narrow<Array_>() : std::nullopt;
    std::optional<Dict_> bound_kwargs = bound_kwargs_value ? bound_kwargs_value->narrow<Dict_>() : std::nullopt;

    std::vector<Any0_> positional = bound_args ? elements_of(*bound_args) : std::vector<Any0_>{};
    for (const Any0_& e : elements_of(args)) positional.push_back(e);
    std::vector<std::pair<Any0_, Any0_>> keywords = bound_kwargs ? pairs_of(*bound_kwargs) : decltype(keywords){};
    for (const auto& [key, value] : pairs_of(kwargs)) {
        if (bound_kwargs && bound_kwargs->get(key))
            return std::unexpected(
                failure(fmt::format("Function argument {} was supplied more than once", debug_text(key))));
        keywords.emplace_back(key, value);
    }

    bool incomplete_seen = false;
    for (const FunctionMethod& method : *methods) {
        Trial t = try_method(method, positional, keywords);
        if (t.fit == Fit::Complete) return invoke(method, t.slots);
        incomplete_seen = incomplete_seen || t.fit == Fit::Incomplete;
    }

    const Array_ whole_args = mem::array_from_iter(positional);
    mem::DictMut_ w = mem::DictMut(mem::Shelf::Default);
    for (const auto& [key, value] : keywords) w = std::move(w).insert(key, value);
    const Dict_ whole_kwargs = std::move(w).freeze();
    if (!incomplete_seen)
        return std::unexpected(failure(fmt::format("no Function method matches arguments {} and {}",
                                                   debug_text(to_any0(whole_args)), debug_text(to_any0(whole_kwargs)))));
    const Dict_ partial = mem::DictMut(mem::Shelf::Default)
                              .insert(std::string_view("methods"), *content->get(std::string_view("methods")))
                              .insert(std::string_view("bound_args"), to_any0(whole_args))
                              .insert(std::string_view("bound_kwargs"), to_any0(whole_kwargs))
                              .freeze();
    return Any0_::from(function_new(partial));
}

CallOutcome function_call_with_args(const Function_& f, const Array_& args) {
    return function_call_with_args_and_kwargs(f, args, empty_dict());
}

CallOutcome function_call_from_pipeline_arg(const Function_& f, const Any0_& value) {
    auto content = function_content(f);
    if (!content) return std::unexpected(failure("Function content must be a Function literal method table"));
    auto bound_kwargs_value = content->get(std::string_view("bound_kwargs"));
    std::optional<Dict_> bound_kwargs = bound_kwargs_value ? bound_kwargs_value->narrow<Dict_>() : std::nullopt;
    auto bound_args_value = content->get(std::string_view("bound_args"));
    std::optional<Array_> bound_args = bound_args_value ? bound_args_value->narrow<Array_>() : std::nullopt;
    const Any0_ one[] = {value};
    if (!bound_args) return function_call_with_args_and_kwargs(f, mem::array_from_iter(one), empty_dict());
    // The piped value takes the first position, before the bound arguments.
    std::vector<Any0_> positional{value};
    for (const Any0_& e : elements_of(*bound_args)) positional.push_back(e);
    auto methods = content->get(std::string_view("methods"));
    if (!methods) return std::unexpected(failure("Function content must contain a valid `methods` array"));
    const Dict_ plain = mem::DictMut(mem::Shelf::Default).insert(std::string_view("methods"), *methods).freeze();
    return function_call_with_args_and_kwargs(function_new(plain), mem::array_from_iter(positional),
                                              bound_kwargs ? *bound_kwargs : empty_dict());
}

}  // namespace qel::layout_types
