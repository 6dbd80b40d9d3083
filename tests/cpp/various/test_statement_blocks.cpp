#include <gtest/gtest.h>

#include <string>

#include "fx/type_store_manager/entity_type_encodings.hpp"
#include "layout_types/array_iterators.hpp"
#include "layout_types/callable_values.hpp"
#include "layout_types/text_forms.hpp"
#include "union_types/type_definitions.hpp"
#include "various/expression_evaluator/evaluator_parts.hpp"
#include "various/memory/builders.hpp"

using namespace qel::layout_types;
namespace ee = qel::various::expression_evaluator;
namespace mem = qel::various::memory;

namespace {

Any0_ int_value(int n) {
    return *to_any0(mem::ArrayMut(mem::Shelf::Default).append(std::int32_t{n}).freeze()).narrow<Array_>()->into_iter().next();
}
Any0_ text_value(std::string_view t) { return to_any0(String_::new_(t)); }

Entity_ node(std::string_view kind, std::initializer_list<std::pair<std::string_view, Any0_>> fields) {
    mem::DictMut_ d = mem::DictMut(mem::Shelf::Default);
    for (const auto& [name, value] : fields) d = std::move(d).insert(name, value);
    const Dict_ dict = std::move(d).freeze();
    return *Any0_::from(*EntityUnidentifiedFields_::new_(*EntityType_::new_(kind), dict)).to_Entity();
}

Array_ array_of(std::initializer_list<Any0_> items) {
    mem::ArrayMut_ a = mem::ArrayMut(mem::Shelf::Default);
    for (const Any0_& v : items) a = std::move(a).append(v);
    return std::move(a).freeze();
}

Any0_ var(std::string_view name) { return node("Variable", {{"name", text_value(name)}}).to_Any0(); }

std::string what_of(const Any0_& error) { return error.pretty_print(0, false).first; }

}  // namespace

TEST(SimpleQelMethods, PrevalidatedInputsSkipTheParameterTypes) {
    namespace tsm = qel::fx::type_store_manager;
    // "FunctionArgumentError" is no built-in name.
    tsm::override_unknown_entity_type_policy_for_testing(tsm::UnknownEntityTypePolicy::Generate);
    const Any0_ param = node("Variable", {{"name", text_value("x")}, {"type", to_any0(qel::union_types::Int())}}).to_Any0();
    const Entity_ method =
        node("SimpleQelMethod", {{"args", to_any0(array_of({param}))},
                                 {"body", to_any0(array_of({node("ReturnExpression", {{"value", var("x")}}).to_Any0()}))}});
    const SimpleQelMethod_ m = *simple_qel_method_new(method);
    const Array_ args = array_of({text_value("s")});
    auto checked = simple_qel_method_call_with_args(m, args);
    ASSERT_FALSE(checked);
    EXPECT_NE(what_of(checked.error()).find("SimpleQelMethod argument 'x' expected"), std::string::npos);
    auto prevalidated = simple_qel_method_call_with_prevalidated_inputs(m, args);
    ASSERT_TRUE(prevalidated) << what_of(prevalidated.error());
    EXPECT_EQ(debug_form(*prevalidated), debug_form(text_value("s")));
    tsm::override_unknown_entity_type_policy_for_testing(std::nullopt);
}

TEST(StatementBlocks, DeepNestingFailsInsteadOfExhaustingTheStack) {
    Any0_ inner = node("ReturnExpression", {{"value", int_value(1)}}).to_Any0();
    const Any0_ yes = node("Value", {{"value", int_value(1)}}).to_Any0();
    for (int i = 0; i < 1100; ++i)
        inner = node("IfStatementBlock", {{"condition", yes}, {"then_body", to_any0(array_of({inner}))},
                                          {"else_body", to_any0(array_of({}))}})
                    .to_Any0();
    auto outcome = ee::evaluate_block(array_of({inner}), ee::ExpressionBindings());
    ASSERT_FALSE(outcome);
    EXPECT_EQ(outcome.error(), ee::kNestingTooDeep);

    // Patterns nest too: a sequence pattern 1,100 levels deep against an equally deep array.
    Any0_ pattern = node("MatchWildcardPattern", {}).to_Any0();
    Any0_ subject = int_value(0);
    for (int i = 0; i < 1100; ++i) {
        pattern = node("SequencePattern", {{"patterns", to_any0(array_of({pattern}))}}).to_Any0();
        subject = to_any0(array_of({subject}));
    }
    auto matched = ee::match_semantic_pattern(*pattern.to_Entity(), subject, ee::ExpressionBindings());
    ASSERT_FALSE(matched);
    EXPECT_EQ(matched.error(), ee::kNestingTooDeep);
}
