#include "qel_functions/evaluation/evaluate_python_expression.hpp"

#include <atomic>

#include "fx/codebase_manager/compiled_method.hpp"
#include "various/memory/error_builder.hpp"

namespace qel::qel_functions::evaluation {
namespace {

namespace mem = various::memory;
using layout_types::Any0_;

std::atomic<PythonEvaluation (*)(std::string_view)> g_in_main{nullptr};
std::atomic<PythonEvaluation (*)(std::string_view, const layout_types::Dict_&)> g_in_env{nullptr};

PythonEvaluation no_interpreter() {
    return std::unexpected(PythonEvaluationFailure{PythonEvaluationFailure::Kind::Evaluation,
                                                   "no Python interpreter is loaded"});
}

Any0_ answer(const PythonEvaluation& evaluated, std::string_view text) {
    if (evaluated) return *evaluated;
    const auto& failure = evaluated.error();
    if (failure.kind == PythonEvaluationFailure::Kind::Conversion)
        return Any0_::from(mem::build_error_without_uid("PythonExpressionConversionError", "what", failure.what));
    return Any0_::from(mem::build_error_without_uid("PythonExpressionEvaluationError", [&](mem::DictMut_ d) {
        return std::move(d).insert(std::string_view("what"), std::string_view(failure.what))
            .insert(std::string_view("expression"), text);
    }));
}

}  // namespace

void install_python_expression_hooks(PythonExpressionHooks hooks) noexcept {
    g_in_main.store(hooks.in_main, std::memory_order_release);
    g_in_env.store(hooks.in_env, std::memory_order_release);
}

Any0_ evaluate_python_expression(std::string_view text) {
    auto in_main = g_in_main.load(std::memory_order_acquire);
    return answer(in_main ? in_main(text) : no_interpreter(), text);
}

Any0_ evaluate_python_expression(std::string_view text, const layout_types::Dict_& env) {
    auto in_env = g_in_env.load(std::memory_order_acquire);
    return answer(in_env ? in_env(text, env) : no_interpreter(), text);
}

}  // namespace qel::qel_functions::evaluation

QEL_COMPILED_METHOD(evaluate_python_expression, d1d9cd54b048fb8eca88, bb85d279916db42160b3, Any0_,
                    (String_, nuv_expr)) {
    return qel::qel_functions::evaluation::evaluate_python_expression(nuv_expr.as_str());
}

QEL_COMPILED_METHOD(evaluate_python_expression, d1d9cd54b048fb8eca88, 22a8814d2f165cd74157, Any0_,
                    (String_, nuv_expr), (Dict_, env)) {
    return qel::qel_functions::evaluation::evaluate_python_expression(nuv_expr.as_str(), env);
}
