#include "union_types/qelop_calls.hpp"

#include <atomic>
#include <vector>

#include <fmt/format.h>

#include "fx/codebase_manager/op_call.hpp"
#include "fx/codebase_manager/pipeline_values.hpp"
#include "kit/panic.hpp"
#include "layout_types/any1.hpp"
#include "layout_types/pipeline_values.hpp"
#include "layout_types/text_forms.hpp"
#include "various/memory/builders.hpp"

namespace qel::union_types {

using namespace layout_types;
namespace mem = various::memory;
namespace cm = fx::codebase_manager;

namespace {

// Every path that exists so far.
const QelOpCallHooks kDefaultHooks = [] {
    QelOpCallHooks h;
    h.apply_qelop_chain = &cm::apply_qelop_chain;
    h.qelop_empty_uid_call_method = &cm::qelop_empty_uid_call_method;
    h.can_prepare_legacy_pipeline_partial = &cm::can_prepare_legacy_pipeline_partial;
    h.qelop_empty_hash_pipeline_partial_method = &cm::qelop_empty_hash_pipeline_partial_method;
    h.function_call_from_pipeline_arg = &function_call_from_pipeline_arg;
    h.function_call_with_args = &function_call_with_args;
    h.lambda_call_with_args = &lambda_call_with_args;
    h.simple_qel_method_call_with_args = &simple_qel_method_call_with_args;
    h.symbolic_call_with_args = &qel_op_symbolic_call_with_args;
    return h;
}();

std::atomic<const QelOpCallHooks*> g_hooks{&kDefaultHooks};

// What a path that is not installed answers.
const std::string kNotYetImplemented = "not yet implemented";

Array_ pack(std::span<const Any0_> values) {
    mem::ArrayMut_ b = mem::ArrayMut(mem::Shelf::Default);
    for (const Any0_& v : values) b = std::move(b).append(v);
    return std::move(b).freeze();
}

Dict_ empty_keywords() { return mem::DictMut(mem::Shelf::Default).freeze(); }

// A failure beside the callee's result, prefixed with the entry point that saw it.
CallResult settle(const CalleeResult& result, std::size_t arity) {
    if (result) return *result;
    return std::unexpected(fmt::format("Error in QelOp_::call{}: {}", arity, result.error().repr()));
}

// "two arguments: {} and {}" … "six arguments: {}, …, and {}", each the argument's kind and its
// debug text.
std::string symbolic_arity_text(std::span<const Any0_> args) {
    static constexpr const char* kCounts[] = {"", "one", "two", "three", "four", "five", "six"};
    std::vector<std::string> texts;
    for (const Any0_& a : args) texts.push_back(debug_form(to_Any1(a)));
    std::string list;
    if (texts.size() == 2) {
        list = texts[0] + " and " + texts[1];
    } else {
        for (std::size_t i = 0; i + 1 < texts.size(); ++i) list += texts[i] + ", ";
        list += "and " + texts.back();
    }
    return fmt::format(
        "A QelOpSymbolic can only be called with one argument. Here it was called with {} arguments: {}",
        kCounts[args.size()], list);
}

// The two named forms: the routine with every argument but the first must yield a chain, which
// is then applied to the first.
CallResult apply_partial(CallResult partial, const Any0_& input, const char* mismatch) {
    if (!partial) return partial;
    const auto chain = partial->as<QelOpChain_>();
    if (!chain) return std::unexpected(std::string(mismatch));
    const auto& hooks = qelop_call_hooks();
    if (!hooks.apply_qelop_chain) return std::unexpected(kNotYetImplemented);
    return hooks.apply_qelop_chain(*chain, input);
}

}  // namespace

const QelOpCallHooks& qelop_call_hooks() noexcept { return *g_hooks.load(std::memory_order_acquire); }

const QelOpCallHooks* install_qelop_call_hooks(const QelOpCallHooks* hooks) noexcept {
    return g_hooks.exchange(hooks ? hooks : &kDefaultHooks, std::memory_order_acq_rel);
}

CallResult call_qelop(const QelOp_& op, std::span<const Any0_> args) {
    const std::size_t n = args.size();
    if (n < 1 || n > 6) panic(fmt::format("a QelOp is called with one to six arguments, not {}", n));
    const QelOpCallHooks& hooks = qelop_call_hooks();
    const Any0_ value = to_any0(op);
    const Any0_& input = args[0];
    switch (value.variant()) {
    case Any0Variant::Function: {
        const Function_ f = *value.as<Function_>();
        if (n == 1) {
            if (!hooks.function_call_from_pipeline_arg) return std::unexpected(kNotYetImplemented);
            return settle(hooks.function_call_from_pipeline_arg(f, input), n);
        }
        if (!hooks.function_call_with_args) return std::unexpected(kNotYetImplemented);
        return settle(hooks.function_call_with_args(f, pack(args)), n);
    }
    case Any0Variant::Lambda:
        if (!hooks.lambda_call_with_args) return std::unexpected(kNotYetImplemented);
        return settle(hooks.lambda_call_with_args(*value.as<Lambda_>(), pack(args)), n);
    case Any0Variant::SimpleQelMethod:
        if (!hooks.simple_qel_method_call_with_args) return std::unexpected(kNotYetImplemented);
        return settle(hooks.simple_qel_method_call_with_args(*value.as<SimpleQelMethod_>(), pack(args)), n);
    case Any0Variant::QelOpChain:
        if (!hooks.apply_qelop_chain) return std::unexpected(kNotYetImplemented);
        return hooks.apply_qelop_chain(*value.as<QelOpChain_>(), input);
    case Any0Variant::QelOpEmptyHash: {
        if (!hooks.qelop_empty_hash_pipeline_partial_method) return std::unexpected(kNotYetImplemented);
        const Array_ rest = pack(args.subspan(1));
        return apply_partial(hooks.qelop_empty_hash_pipeline_partial_method(*value.as<QelOpEmptyHash_>(), rest,
                                                                            empty_keywords()),
                             input, "V2 pipeline partial did not produce a QelOpChain");
    }
    case Any0Variant::QelOpEmptyUID: {
        if (!hooks.qelop_empty_uid_call_method) return std::unexpected(kNotYetImplemented);
        const Array_ rest = pack(args.subspan(1));
        return apply_partial(hooks.qelop_empty_uid_call_method(*value.as<QelOpEmptyUID_>(), rest, empty_keywords()),
                             input, "V1 pipeline partial did not produce a QelOpChain");
    }
    case Any0Variant::QelOpSymbolic:
        if (n > 1) return std::unexpected(symbolic_arity_text(args));
        if (!hooks.symbolic_call_with_args) return std::unexpected(kNotYetImplemented);
        return settle(hooks.symbolic_call_with_args(*value.as<QelOpSymbolic_>(), pack(args)), n);
    default: panic("call of a QelOp_ holding no operation");
    }
}

CallResult call1(const QelOp_& op, const Any0_& a1) {
    const Any0_ args[] = {a1};
    return call_qelop(op, args);
}
CallResult call2(const QelOp_& op, const Any0_& a1, const Any0_& a2) {
    const Any0_ args[] = {a1, a2};
    return call_qelop(op, args);
}
CallResult call3(const QelOp_& op, const Any0_& a1, const Any0_& a2, const Any0_& a3) {
    const Any0_ args[] = {a1, a2, a3};
    return call_qelop(op, args);
}
CallResult call4(const QelOp_& op, const Any0_& a1, const Any0_& a2, const Any0_& a3, const Any0_& a4) {
    const Any0_ args[] = {a1, a2, a3, a4};
    return call_qelop(op, args);
}
CallResult call5(const QelOp_& op, const Any0_& a1, const Any0_& a2, const Any0_& a3, const Any0_& a4,
                 const Any0_& a5) {
    const Any0_ args[] = {a1, a2, a3, a4, a5};
    return call_qelop(op, args);
}
CallResult call6(const QelOp_& op, const Any0_& a1, const Any0_& a2, const Any0_& a3, const Any0_& a4,
                 const Any0_& a5, const Any0_& a6) {
    const Any0_ args[] = {a1, a2, a3, a4, a5, a6};
    return call_qelop(op, args);
}

std::expected<QelOp_, std::string> partial1(const QelOp_& op, const Any0_& a) {
    const Any0_ value = to_any0(op);
    const auto uid = value.as<QelOpEmptyUID_>();
    if (!uid) return std::unexpected(std::string("self.partial1(...) can only be called on a QelOp which is a QelOpEmptyUID"));
    const Array_ args = pack(std::span<const Any0_>(&a, 1));
    const Dict_ kwargs = empty_keywords();
    const QelOpCallHooks& hooks = qelop_call_hooks();
    if (!hooks.can_prepare_legacy_pipeline_partial) return std::unexpected(kNotYetImplemented);
    auto admits = hooks.can_prepare_legacy_pipeline_partial(*uid, args, kwargs);
    if (!admits) return std::unexpected(std::move(admits.error()));
    if (!*admits)
        return std::unexpected(
            fmt::format("QelOp called with invalid pipeline-tail arguments: QelOpEmptyUID_ {}, args: {}, kwargs: {}",
                        repr(op), debug_form(to_any0(args)), debug_form(to_any0(kwargs))));
    return *Any0_::from(cm::uid_pipeline_partial(*uid, args, kwargs)).to_QelOp();
}

std::string repr(const QelOp_& op) {
    const Any0_ value = to_any0(op);
    if (const auto uid = value.as<QelOpEmptyUID_>()) return qelop_empty_uid_repr(*uid);
    if (const auto hash = value.as<QelOpEmptyHash_>()) return qelop_empty_hash_repr(*hash);
    return value.pretty_print(0, false).first;
}

}  // namespace qel::union_types
