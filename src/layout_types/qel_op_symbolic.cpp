// Symbolic ops: the header 71/4 and a symbolic expression of the one input z, called by binding
// its argument to z and evaluating the expression.
#include <array>
#include <cstring>

#include "kit/panic.hpp"
#include "layout_types/callable_values.hpp"
#include "qel_functions/evaluation/evaluator_entries.hpp"
#include "various/memory/builders.hpp"

namespace qel::layout_types {

namespace mem = various::memory;
namespace ev = qel_functions::evaluation;

QelOpSymbolic_ qel_op_symbolic_new(const SymbolicExpression_& expression) {
    constexpr std::array<std::uint8_t, 2> kHeader{71, 4};
    auto h = mem::BufMut(mem::Shelf::Default).push_raw(kHeader).append(Any0_::from(expression)).freeze();
    const std::uint8_t* p;
    std::memcpy(&p, h.data() + 1, sizeof p);
    return QelOpSymbolic_::at(p);
}

SymbolicExpression_ qel_op_symbolic_expression(const QelOpSymbolic_& op) {
    auto s = qel_value_from_pointer_no_copy(op.ptr() + 2).as<SymbolicExpression_>();
    if (!s) panic("QelOpSymbolic does not hold a symbolic expression");
    return *s;
}

CallOutcome qel_op_symbolic_call_with_args(const QelOpSymbolic_& op, const Array_& args) {
    if (args.length() != 1)
        return std::unexpected(error_with_what(
            "FunctionArgumentError", "QelOpSymbolic::call expects exactly one argument: this value will be bound to 'z'"));
    auto bindings = ev::ExpressionBindings::new_();
    bindings.bind_name("z", *args.into_iter().next());
    auto value = ev::evaluator_entries().evaluate_expression(qel_op_symbolic_expression(op).ast(), bindings);
    if (!value) return std::unexpected(error_with_what("EvaluationError", value.error()));
    auto forced = ev::force_lazy_result(*value);
    if (!forced) return std::unexpected(error_with_what("EvaluationError", forced.error()));
    return *forced;
}

std::pair<std::string, bool> qel_op_symbolic_pretty_print(const QelOpSymbolic_& op) {
    return {"func(" + qel_op_symbolic_expression(op).repr() + ")", false};
}

}  // namespace qel::layout_types
