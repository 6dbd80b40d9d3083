#pragma once
// Python source evaluated by the embedded interpreter, the result converted to a value. The core
// cannot include Python, so the binding layer installs the interpreter's side when the extension
// loads; without it (the C++ tests) every evaluation fails.
#include <expected>
#include <string>
#include <string_view>

#include "layout_types/any0.hpp"

namespace qel::qel_functions::evaluation {

// Why an evaluation gave no value: the text of the Python exception ("<type>: <message>"), or of
// a result that did not convert.
struct PythonEvaluationFailure {
    enum class Kind { Evaluation, Conversion } kind;
    std::string what;
};
using PythonEvaluation = std::expected<layout_types::Any0_, PythonEvaluationFailure>;

// Both take the interpreter lock themselves. `in_main` evaluates one expression in the globals of
// `__main__`; `in_env` evaluates in a fresh namespace made of the environment's entries.
struct PythonExpressionHooks {
    PythonEvaluation (*in_main)(std::string_view text) = nullptr;
    PythonEvaluation (*in_env)(std::string_view text, const layout_types::Dict_& env) = nullptr;
};

void install_python_expression_hooks(PythonExpressionHooks hooks) noexcept;

// The value of the text, or the error value "PythonExpressionEvaluationError" ("what",
// "expression") or "PythonExpressionConversionError" ("what"), on the calling thread's shelf.
layout_types::Any0_ evaluate_python_expression(std::string_view text);
layout_types::Any0_ evaluate_python_expression(std::string_view text, const layout_types::Dict_& env);

}  // namespace qel::qel_functions::evaluation
