// Function values: the header 71/7 and a content dict with the method table under "methods" and,
// in a partial application, "bound_args" and "bound_kwargs". The table is read from the bytes
// on every use; nothing is cached.
#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <set>

#include "kit/panic.hpp"
#include "layout_types/callable_values.hpp"
#include "layout_types/errors.hpp"
#include "various/memory/builders.hpp"
#include "various/memory/error_builder.hpp"

namespace qel::layout_types {

namespace mem = various::memory;

namespace {

constexpr std::array<std::uint8_t, 2> kFunctionHeader{71, 7};

const std::uint8_t* written(std::span<const std::uint8_t> header, const Any0_& payload) {
    auto h = mem::BufMut(mem::Shelf::Default).push_raw(header).append(payload).freeze();
    const std::uint8_t* p;
    std::memcpy(&p, h.data() + 1, sizeof p);
    return p;
}

}  // namespace

Any0_ error_with_what(std::string_view type_name, std::string_view what) {
    return Any0_::from(mem::build_error_without_uid(type_name, "what", what));
}

Function_ function_new(const Dict_& content) {
    auto methods_value = content.get(std::string_view("methods"));
    std::optional<std::vector<FunctionMethod>> methods;
    if (methods_value) {
        if (auto array = methods_value->narrow<Array_>()) methods = methods_from_content(array->into_iter());
    }
    if (!methods) panic("Function dispatch table must contain valid methods");
    if (methods->empty()) panic("Function dispatch table must contain at least one method");
    for (const FunctionMethod& m : *methods) {
        if (m.signature.is_empty()) panic("Function method signature must not be empty");
        if (!m.implementation.to_QelOp()) panic("Function method implementation must be a represented callable or QelOp");
    }
    auto bound_args = content.get(std::string_view("bound_args"));
    auto bound_kwargs = content.get(std::string_view("bound_kwargs"));
    if (bound_args || bound_kwargs) {
        if (!bound_args || !bound_args->narrow<Array_>()) panic("Function bound_args must be an Array");
        if (!bound_kwargs || !bound_kwargs->narrow<Dict_>()) panic("Function bound_kwargs must be a Dict");
    }
    return Function_::at(written(kFunctionHeader, to_any0(content)));
}

std::optional<Dict_> function_content(const Function_& f) {
    return qel_value_from_pointer_no_copy(f.ptr() + 2).narrow<Dict_>();
}

std::optional<std::vector<FunctionMethod>> function_methods(const Dict_& content) {
    auto methods = content.get(std::string_view("methods"));
    if (!methods) return std::nullopt;
    auto array = methods->narrow<Array_>();
    if (!array) return std::nullopt;
    return methods_from_content(array->into_iter());
}

std::optional<std::vector<std::string>> function_lambda_argument_names(const Any0_& implementation) {
    auto lambda = implementation.as<Lambda_>();
    if (!lambda) return std::nullopt;
    auto args = lambda_entity(*lambda).get(std::string_view("args"));
    if (!args) return std::nullopt;
    auto array = args->narrow<Array_>();
    if (!array) return std::nullopt;
    return lambda_argument_names(array->into_iter());
}

std::expected<std::size_t, std::string> function_arity(const Function_& f) {
    auto content = function_content(f);
    if (!content) return std::unexpected(std::string("Function content must be a Function literal method table"));
    auto methods = function_methods(*content);
    if (!methods) return std::unexpected(std::string("Function content must contain a valid `methods` array"));
    std::set<std::uint64_t> lengths;
    for (const FunctionMethod& m : *methods) lengths.insert(m.signature.length());
    if (lengths.empty()) return std::unexpected(std::string("Function must contain at least one method"));
    if (lengths.size() == 1) return static_cast<std::size_t>(*lengths.begin());
    return std::unexpected(fmt::format("Function has ambiguous method arities {{{}}}", fmt::join(lengths, ", ")));
}

std::pair<std::string, bool> function_pretty_print(const Function_& f, std::size_t indent, bool force) {
    const Any0_ content_value = qel_value_from_pointer_no_copy(f.ptr() + 2);
    auto content = content_value.narrow<Dict_>();
    std::optional<std::vector<FunctionMethod>> methods;
    if (content && !content->get(std::string_view("bound_args"))) methods = function_methods(*content);
    if (!methods) {
        auto [text, multi] = content_value.pretty_print(indent, force);
        return {"Function[" + text + "]", multi};
    }
    const std::vector<std::string> texts = function_method_texts(*methods, indent, force);
    if (!force && texts.size() <= 1 && (texts.empty() || texts[0].find('\n') == std::string::npos))
        return {"Function[" + (texts.empty() ? std::string() : texts[0]) + "]", false};
    std::string out = "Function[\n";
    const std::string pad(indent + 2, ' ');
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (i) out += ",\n";
        out += pad + texts[i];
    }
    out += "\n" + std::string(indent, ' ') + "]";
    return {out, true};
}

std::optional<std::pair<std::string, bool>> callable_pretty_print(const Any0_& v, std::size_t indent, bool force) {
    switch (v.variant()) {
    case Any0Variant::Function: return function_pretty_print(*v.as<Function_>(), indent, force);
    case Any0Variant::Lambda: return lambda_pretty_print(*v.as<Lambda_>(), indent, force);
    case Any0Variant::SimpleQelMethod: return simple_qel_method_pretty_print(*v.as<SimpleQelMethod_>(), indent, force);
    case Any0Variant::QelOpSymbolic: return qel_op_symbolic_pretty_print(*v.as<QelOpSymbolic_>());
    default: return std::nullopt;
    }
}

}  // namespace qel::layout_types
