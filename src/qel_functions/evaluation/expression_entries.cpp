// Entries into the evaluator's values: specialising a lambda entity, a symbolic variable from a
// name, and the syntax tree of an expression.
#include <string>

#include "fx/codebase_manager/compiled_method.hpp"
#include "kit/debug_text.hpp"
#include "kit/panic.hpp"
#include "qel_functions/evaluation/evaluator_entries.hpp"
#include "various/memory/error_builder.hpp"

namespace {
namespace lt = qel::layout_types;
using lt::Any0_;

Any0_ value_error(std::string_view what) {
    return Any0_::from(qel::various::memory::build_error_without_uid("ValueError", "what", what));
}
}  // namespace

QEL_COMPILED_METHOD(specialize_lambda, 80e72459c6f6ebdcc758, 49d63f7877fa4831a361, Any0_, (Entity_, lambda)) {
    // Only the unidentified form with fields can be specialised; anything else is refused as a
    // value, never by stopping the call.
    if (lambda.which() != lt::EntityMember::EntityUnidentifiedFields)
        return value_error("ET.LambdaFunction must use unidentified fields");
    auto specialised = qel::qel_functions::evaluation::evaluator_entries().specialize_lambda_entity(lambda);
    if (!specialised) return value_error(specialised.error());
    return lt::to_any0(*specialised);
}

QEL_COMPILED_METHOD(make_variable, f3111ed847a20adfdad9, 06a420ac0c72f979d6b5, SymbolicExpression_, (String_, s)) {
    auto variable = lt::SymbolicExpression_::new_variable(s.as_str());
    if (!variable)
        qel::panic("Error creating variable from string: " + std::string(s.as_str()) + ": " + qel::kit::debug_str(variable.error()));
    return *variable;
}
QEL_COMPILED_METHOD(to_ast, 1eca5bb386738b5e9ab1, 168858b0acebf38a27b8, Entity_, (SymbolicExpression_, data_flow_arg)) {
    return data_flow_arg.ast();
}
QEL_COMPILED_METHOD(to_ast, 1eca5bb386738b5e9ab1, 71801b0599324f278e6e, Entity_, (ZExpression_, data_flow_arg)) {
    return data_flow_arg.ast();
}
