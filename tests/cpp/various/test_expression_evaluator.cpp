#include "various/expression_evaluator/expression_evaluator.hpp"

#include <gtest/gtest.h>

#include <string>

#include "fx/type_store_manager/entity_type_encodings.hpp"
#include "layout_types/array_iterators.hpp"
#include "layout_types/pipeline_values.hpp"
#include "layout_types/text_forms.hpp"
#include "various/memory/builders.hpp"

using namespace qel::layout_types;
namespace ee = qel::various::expression_evaluator;
namespace mem = qel::various::memory;

namespace {

Any0_ int_value(int n) { return *to_any0(mem::ArrayMut(mem::Shelf::Default).append(std::int32_t{n}).freeze()).narrow<Array_>()->into_iter().next(); }

std::string at(const ee::ExpressionBindings& b, std::string_view name) {
    auto v = b.value_for_name(name);
    return v ? debug_form(*v) : "none";
}

TEST(ExpressionBindings, FramesScopeAndExactNodes) {
    ee::ExpressionBindings root;
    root.bind_name("x", int_value(1));
    EXPECT_EQ(at(root, "x"), "Int32(1)");
    // On a root the frame's own map is the scope map.
    root.assign_local_name("x", int_value(2));
    EXPECT_EQ(at(root, "x"), "Int32(2)");

    const ee::ExpressionBindings child = root.child();
    child.bind_name("x", int_value(3));
    child.assign_local_name("x", int_value(5));
    child.assign_local_name("y", int_value(6));
    child.bind_name("only_child", int_value(7));
    EXPECT_EQ(at(child, "x"), "Int32(3)");  // its own binding hides the scope's
    EXPECT_EQ(at(root, "x"), "Int32(5)");
    EXPECT_EQ(at(root, "y"), "Int32(6)");  // assigned from the child, seen from the parent
    EXPECT_EQ(at(root, "only_child"), "none");
    EXPECT_EQ(at(root.child(), "only_child"), "none");  // siblings do not see each other

    // Rebinding keeps one entry, in its first place.
    child.bind_name("x", int_value(8));
    ASSERT_EQ(child.names().size(), 2u);
    EXPECT_EQ(child.names()[0].first, "x");
    EXPECT_EQ(debug_form(child.names()[0].second), "Int32(8)");
}

TEST(FormatFields, WidthsPresentationsAndAsciiEscapes) {
    struct Case {
        std::string_view text, spec, want;
    };
    for (const Case& c : {Case{"ab", "", "ab"}, Case{"ab", ">5", "   ab"}, Case{"ab", "+4", "  ab"},
                          Case{"\xC3\xA9", "^4", " \xC3\xA9  "}, Case{"abc", "<0", "abc"}}) {
        auto r = ee::apply_format_width(c.text, c.spec);
        ASSERT_TRUE(r) << c.spec;
        EXPECT_EQ(*r, c.want) << c.spec;
    }
    for (std::string_view bad : {"+", "-", "-3", "x", "<+", "99999999999999999999999"})
        EXPECT_FALSE(ee::apply_format_width("ab", bad)) << bad;
    // A width far past any text is refused, not allocated.
    EXPECT_FALSE(ee::apply_format_width("ab", "18446744073709551615"));

    EXPECT_EQ(*ee::apply_python_format(255, "x"), "ff");
    EXPECT_EQ(*ee::apply_python_format(-1, "b"), std::string(64, '1'));
    EXPECT_EQ(*ee::apply_python_format(-5, ">4d"), "  -5");
    EXPECT_EQ(*ee::apply_python_format(9, "<3o"), "11 ");
    EXPECT_EQ(ee::apply_python_format(1, ",").error(), "unsupported integer f-string format specifier \",\"");

    EXPECT_EQ(ee::python_ascii_repr(""), "");
    EXPECT_EQ(ee::python_ascii_repr("a'\n"), "a'\n");
    EXPECT_EQ(ee::python_ascii_repr("\xC3\xA9\xC4\x80\xE2\x82\xAC\xF0\x9F\x98\x80"), "\\xe9\\u0100\\u20ac\\U0001f600");
}

// A code node of the named kind with the given fields.
Entity_ node(std::string_view kind, std::initializer_list<std::pair<std::string_view, Any0_>> fields) {
    mem::DictMut_ d = mem::DictMut(mem::Shelf::Default);
    for (const auto& [name, value] : fields) d = std::move(d).insert(name, value);
    const Dict_ dict = std::move(d).freeze();
    return *Any0_::from(*EntityUnidentifiedFields_::new_(*EntityType_::new_(kind), dict)).to_Entity();
}

Any0_ text_value(std::string_view t) { return to_any0(String_::new_(t)); }

std::string evaluated(const Entity_& n, const ee::ExpressionBindings& b) {
    auto v = ee::evaluate_expression(n, b);
    return v ? debug_form(*v) : "failed: " + v.error();
}

TEST(EvaluateExpression, ExactNodesComeFirstAndTheEarliestWins) {
    const Entity_ x = node("Variable", {{"name", text_value("x")}});
    ee::ExpressionBindings b;
    b.bind_name("x", int_value(5));
    EXPECT_EQ(evaluated(x, b), "Int32(5)");
    b.bind_exact_node(x, int_value(1));
    b.bind_exact_node(x, int_value(2));
    EXPECT_EQ(evaluated(x, b), "Int32(1)");
    // An exact node answers whatever its kind: here a node that would fail.
    const Entity_ odd = node("Add", {});
    EXPECT_EQ(evaluated(odd, b), "failed: ET.Add expression node has no 'lhs' field");
    ee::ExpressionBindings c = b.child();
    c.bind_exact_node(odd, int_value(3));
    EXPECT_EQ(evaluated(odd, c), "Int32(3)");
    EXPECT_EQ(evaluated(odd, b), "failed: ET.Add expression node has no 'lhs' field");
    // A Value node gives its field unevaluated, an expression entity included.
    EXPECT_EQ(debug_form(*ee::evaluate_expression(node("Value", {{"value", x.to_Any0()}}), b)), debug_form(x.to_Any0()));
    // A kind the evaluator does not know reads lhs and rhs first, then names the kind.
    const Any0_ one = node("Value", {{"value", int_value(1)}}).to_Any0();
    EXPECT_EQ(evaluated(node("Note", {{"lhs", one}, {"rhs", one}}), b), "failed: Unsupported expression node: ET.Note");
    EXPECT_EQ(evaluated(node("Note", {{"rhs", one}}), b), "failed: ET.Note expression node has no 'lhs' field");
    EXPECT_EQ(evaluated(node("Variable", {{"name", int_value(1)}}), b), "failed: Variable.name is not a String");
}

// A value that each forcing unwraps by one level: `depth` lazy values around the Int32 7.
Any0_ lazy_for(int depth) {
    Any0_ v = int_value(7);
    const Any0_ no_chain = Any0_::from(qelop_chain_new({}));
    for (int i = 0; i < depth; ++i) {
        const Any0_ parts[] = {v, no_chain};
        v = Any0_::from(lazy_value_new(parts));
    }
    return v;
}

TEST(SettleLazyValues, AtMostAHundredSteps) {
    EXPECT_EQ(debug_form(*ee::settle_lazy_values(int_value(3))), "Int32(3)");
    EXPECT_EQ(debug_form(*ee::settle_lazy_values(lazy_for(3))), "Int32(7)");
    EXPECT_EQ(debug_form(*ee::settle_lazy_values(lazy_for(100))), "Int32(7)");
    EXPECT_EQ(ee::settle_lazy_values(lazy_for(101)).error(), "Expression remained lazy after 100 evaluation steps");
}

}  // namespace
