#include "layout_types/callable_values.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fx/type_store_manager/entity_type_encoding.hpp"
#include "fx/type_store_manager/entity_type_encodings.hpp"
#include "layout_types/pipeline_values.hpp"
#include "qel_functions/evaluation/evaluator_entries.hpp"
#include "../test_values.hpp"
#include "union_types/type_definitions.hpp"
#include "various/memory/builders.hpp"

using namespace qel::layout_types;
using namespace test_values;
namespace mem = qel::various::memory;
namespace ev = qel::qel_functions::evaluation;
namespace tsm = qel::fx::type_store_manager;
using ::testing::HasSubstr;

namespace {

const Bytes kLambdaToken = {0x98, 0x54, 0x93, 0xe6, 0x80};
const Bytes kVariableToken = {0x9c, 0xae, 0x2b, 0x46, 0x09};
const Bytes kSimpleMethodToken = {0x55, 0xce, 0x61, 0xc1, 0x45};

Bytes variable(std::string_view name, const Bytes& type = {}) {
    if (type.empty()) return entity_unidentified_fields(dict1({str_short("name"), str_short(name)}), kVariableToken);
    return entity_unidentified_fields(dict1({str_short("name"), str_short(name), str_short("type"), type}), kVariableToken);
}
// A body the evaluator double understands: its "tag" says what to answer.
Bytes body(std::string_view tag) { return entity_unidentified_fields(dict1({str_short("tag"), str_short(tag)})); }

std::string text(const Any0_& v) { return v.pretty_print(0, false).first; }
// The "what" of a call's failure.
std::string failure_text(const CallOutcome& r) {
    if (r) return "<no failure: " + text(*r) + ">";
    auto error = r.error().as<ErrorWithoutUID_>();
    auto what = error ? error->get("what") : std::nullopt;
    return what ? std::string(what->narrow<String_>()->as_str()) : text(r.error());
}

class CallableValues : public ::testing::Test {
protected:
    void SetUp() override {
        // "EvaluationError" and "FunctionArgumentError" are no built-in names.
        tsm::override_unknown_entity_type_policy_for_testing(tsm::UnknownEntityTypePolicy::Generate);
        ev::EvaluatorEntries e;
        // Binds the positional arguments to the parameter names in order; a missing one fails.
        e.prepare_callable_bindings = [](std::string_view kind, std::string_view, const Entity_& entity,
                                         const Array_& args, const Dict_&) -> std::expected<ev::ExpressionBindings, Any0_> {
            auto bindings = ev::ExpressionBindings::new_();
            ArrayIterator params = entity.get(std::string_view("args"))->narrow<Array_>()->into_iter();
            ArrayIterator given = args.into_iter();
            while (auto p = params.next()) {
                const std::string name(p->to_Entity()->get(std::string_view("name"))->narrow<String_>()->as_str());
                auto a = given.next();
                if (!a) return std::unexpected(error_with_what("FunctionArgumentError", std::string(kind) + " requires argument '" + name + "'"));
                bindings.bind_name(name, *a);
            }
            return bindings;
        };
        // Answers by the body's tag: "fail" fails, "lazyN" gives a value lazy for N forcings,
        // any other tag the array of the tag and the bound values in binding order.
        e.evaluate_expression = [](const Entity_& expression,
                                   const ev::ExpressionBindings& bindings) -> std::expected<Any0_, std::string> {
            auto tag_value = expression.get(std::string_view("tag"));
            const std::string tag = tag_value ? std::string(tag_value->narrow<String_>()->as_str()) : "expr";
            if (tag == "fail") return std::unexpected(std::string("body failed"));
            if (tag.starts_with("lazy")) {
                Any0_ v = to_any0(mem::ArrayMut(mem::Shelf::Default).append(std::int32_t{5}).freeze());
                const Any0_ no_chain = Any0_::from(qelop_chain_new({}));
                for (int i = std::stoi(tag.substr(4)); i > 0; --i) {
                    const Any0_ parts[] = {v, no_chain};
                    v = Any0_::from(lazy_value_new(parts));
                }
                return v;
            }
            mem::ArrayMut_ out = mem::ArrayMut(mem::Shelf::Default).append(std::string_view(tag));
            for (const auto& [name, value] : bindings.names()) out = std::move(out).append(value);
            return to_any0(std::move(out).freeze());
        };
        ev::install_evaluator_entries(std::move(e));
    }
    void TearDown() override {
        ev::reset_evaluator_entries();
        tsm::override_unknown_entity_type_policy_for_testing(std::nullopt);
    }

    Any0_ lambda(std::initializer_list<std::string_view> params, std::string_view tag) {
        Bytes args;
        for (auto p : params) args = cat({args, variable(p)});
        const Bytes e = entity_unidentified_fields(
            dict1({str_short("args"), with_u8_len(40, args), str_short("body"), body(tag)}), kLambdaToken);
        return Any0_::from(lambda_new(*pool(e).to_Entity()));
    }
    Any0_ symbolic_z_plus_1() {
        auto z = SymbolicExpression_::new_variable("z");
        return Any0_::from(qel_op_symbolic_new(SymbolicExpression_::new_binary_op(Any0_::from(*z), first_of(1), "Add")));
    }
    static Any0_ first_of(std::int32_t i) {
        const Array_ a = mem::ArrayMut(mem::Shelf::Default).append(i).freeze();
        return *a.into_iter().next();
    }
    static Any0_ str_value(std::string_view s) {
        const Array_ a = mem::ArrayMut(mem::Shelf::Default).append(s).freeze();
        return *a.into_iter().next();
    }
    static Any0_ type_int() { return to_any0(qel::union_types::Int()); }
    static Any0_ type_string() { return to_any0(qel::union_types::QelString()); }

    // Function[(patterns...): implementation, ...] through `new`.
    static Function_ function(std::initializer_list<std::pair<std::vector<Any0_>, Any0_>> methods) {
        mem::ArrayMut_ table = mem::ArrayMut(mem::Shelf::Default);
        for (const auto& [patterns, implementation] : methods) {
            const Dict_ m = mem::DictMut(mem::Shelf::Default)
                                .insert(std::string_view("signature"), to_any0(mem::array_from_iter(patterns)))
                                .insert(std::string_view("implementation"), implementation)
                                .freeze();
            table = std::move(table).append(to_any0(m));
        }
        const Array_ t = std::move(table).freeze();
        return function_new(mem::DictMut(mem::Shelf::Default).insert(std::string_view("methods"), to_any0(t)).freeze());
    }
    static Array_ args(std::initializer_list<Any0_> values) { return mem::array_from_iter(std::vector<Any0_>(values)); }
    static Dict_ kwargs(std::initializer_list<std::pair<std::string_view, Any0_>> pairs) {
        mem::DictMut_ d = mem::DictMut(mem::Shelf::Default);
        for (const auto& [k, v] : pairs) d = std::move(d).insert(k, v);
        return std::move(d).freeze();
    }

    Pool pool;
};

TEST_F(CallableValues, TheFirstMethodWhoseTypesAcceptTheArgumentsRuns) {
    const Function_ f = function({{{type_int()}, lambda({"x"}, "a")},
                                  {{type_string()}, lambda({"x"}, "b")},
                                  {{type_int()}, lambda({"x"}, "c")}});
    EXPECT_EQ(text(*function_call_with_args(f, args({first_of(5)}))), "['a', 5]");
    EXPECT_EQ(text(*function_call_with_args(f, args({str_value("s")}))), "['b', 's']");
}

TEST_F(CallableValues, AFailingMethodIsNotSkipped) {
    const Function_ f = function({{{type_int()}, lambda({"x"}, "fail")}, {{type_int()}, lambda({"x"}, "a")}});
    EXPECT_THAT(failure_text(function_call_with_args(f, args({first_of(1)}))), HasSubstr("body failed"));
}

TEST_F(CallableValues, BoundArgumentsComeFirstAndAPipedValueBeforeThem) {
    const Function_ f = function({{{type_int(), type_int()}, lambda({"a", "b"}, "ab")}});
    auto partial = function_call_with_args(f, args({first_of(1)}));
    ASSERT_TRUE(partial && partial->as<Function_>()) << failure_text(partial);
    EXPECT_THAT(text(*partial), HasSubstr("'bound_args': [1]"));
    EXPECT_EQ(text(*function_call_with_args(*partial->as<Function_>(), args({first_of(2)}))), "['ab', 1, 2]");
    EXPECT_EQ(text(*function_call_from_pipeline_arg(*partial->as<Function_>(), first_of(9))), "['ab', 9, 1]");
    // Without bound arguments the piped value is the only argument.
    const Function_ one = function({{{type_int()}, lambda({"x"}, "one")}});
    EXPECT_EQ(text(*function_call_from_pipeline_arg(one, first_of(4))), "['one', 4]");
}

TEST_F(CallableValues, KeywordsFillLambdaPositionsByName) {
    const Any0_ ab = lambda({"a", "b"}, "ab");
    const Function_ f = function({{{type_int(), type_int()}, ab}});
    EXPECT_EQ(text(*function_call_with_args_and_kwargs(f, args({first_of(1)}), kwargs({{"b", first_of(2)}}))),
              "['ab', 1, 2]");
    auto partial = function_call_with_args_and_kwargs(f, args({}), kwargs({{"b", first_of(2)}}));
    ASSERT_TRUE(partial && partial->as<Function_>());
    EXPECT_EQ(text(*function_call_with_args(*partial->as<Function_>(), args({first_of(1)}))), "['ab', 1, 2]");
    // A keyword given twice, once bound and once now, fails before any method is looked at.
    EXPECT_THAT(failure_text(function_call_with_args_and_kwargs(*partial->as<Function_>(), args({}),
                                                                kwargs({{"b", first_of(3)}}))),
                HasSubstr("Function argument StringShort('b') was supplied more than once"));
    // Rejections: a name that is no parameter, a position filled twice, a non-lambda implementation.
    const Function_ op_method = function({{{type_int()}, symbolic_z_plus_1()}});
    struct Case {
        Function_ f;
        Array_ a;
        Dict_ k;
    };
    for (const Case& c : {Case{f, args({first_of(1)}), kwargs({{"c", first_of(2)}})},
                          Case{f, args({first_of(1)}), kwargs({{"a", first_of(2)}})},
                          Case{op_method, args({}), kwargs({{"z", first_of(2)}})}})
        EXPECT_THAT(failure_text(function_call_with_args_and_kwargs(c.f, c.a, c.k)),
                    HasSubstr("no Function method matches arguments"));
}

TEST_F(CallableValues, TypeTestsRejectOnlySuppliedPositions) {
    const Function_ f = function({{{type_int(), type_string()}, lambda({"a", "b"}, "ab")}});
    EXPECT_THAT(failure_text(function_call_with_args(f, args({str_value("x")}))),
                HasSubstr("no Function method matches arguments Array1(['x']) and Dict1({})"));
    EXPECT_TRUE(function_call_with_args(f, args({first_of(1)}))->as<Function_>());
    // A pattern that is no type rejects a supplied argument but leaves room for a partial.
    const Function_ odd = function({{{first_of(5)}, lambda({"x"}, "x")}});
    EXPECT_FALSE(function_call_with_args(odd, args({first_of(5)})));
    EXPECT_TRUE(function_call_with_args(odd, args({}))->as<Function_>());
    // Too many arguments, and a lambda whose parameter count differs from its signature.
    EXPECT_FALSE(function_call_with_args(f, args({first_of(1), str_value("x"), first_of(2)})));
    const Function_ mismatched = function({{{type_int()}, lambda({"a", "b"}, "ab")}});
    EXPECT_FALSE(function_call_with_args(mismatched, args({first_of(1)})));
}

TEST_F(CallableValues, OpImplementationsTakeAtMostSixArguments) {
    std::vector<Any0_> seven(7, type_int());
    mem::ArrayMut_ table = mem::ArrayMut(mem::Shelf::Default);
    const Dict_ m = mem::DictMut(mem::Shelf::Default)
                        .insert(std::string_view("signature"), to_any0(mem::array_from_iter(seven)))
                        .insert(std::string_view("implementation"), symbolic_z_plus_1())
                        .freeze();
    const Array_ t = std::move(table).append(to_any0(m)).freeze();
    const Function_ f = function_new(mem::DictMut(mem::Shelf::Default).insert(std::string_view("methods"), to_any0(t)).freeze());
    std::vector<Any0_> values(7, first_of(1));
    EXPECT_THAT(failure_text(function_call_with_args(f, mem::array_from_iter(values))),
                HasSubstr("Function methods support at most 6 arguments, got 7"));
    // One argument reaches the symbolic op, which binds it to z.
    const Function_ g = function({{{type_int()}, symbolic_z_plus_1()}});
    EXPECT_EQ(text(*function_call_with_args(g, args({first_of(3)}))), "['expr', 3]");
}

TEST_F(CallableValues, LazyResultsAreForcedAtMostOneHundredTimes) {
    const Lambda_ plain = *lambda({}, "lazy100").as<Lambda_>();
    EXPECT_EQ(text(*lambda_call_with_args(plain, args({}))), "[5]");
    const Lambda_ stuck = *lambda({}, "lazy101").as<Lambda_>();
    EXPECT_THAT(failure_text(lambda_call_with_args(stuck, args({}))),
                HasSubstr("Expression remained lazy after 100 evaluation steps"));
    EXPECT_EQ(text(*ev::force_lazy_result(first_of(1))), "1");
}

TEST_F(CallableValues, LambdaFailuresAreEvaluationErrorsAndBindingFailuresPassThrough) {
    const Bytes no_body = entity_unidentified_fields(dict1({str_short("args"), array1({}), str_short("body"), i32(1)}), kLambdaToken);
    const Lambda_ l = lambda_new(*pool(no_body).to_Entity());
    EXPECT_THAT(failure_text(lambda_call_with_args(l, args({}))),
                HasSubstr("ET.LambdaFunction.body must be an expression entity"));
    const Lambda_ needs_one = *lambda({"a"}, "a").as<Lambda_>();
    EXPECT_THAT(failure_text(lambda_call_with_args(needs_one, args({}))), HasSubstr("Lambda requires argument 'a'"));
}

TEST_F(CallableValues, SymbolicOpsTakeExactlyOneArgument) {
    const QelOpSymbolic_ op = *symbolic_z_plus_1().as<QelOpSymbolic_>();
    EXPECT_EQ(text(*qel_op_symbolic_call_with_args(op, args({first_of(5)}))), "['expr', 5]");
    for (const Array_& a : {args({}), args({first_of(1), first_of(2)})})
        EXPECT_THAT(failure_text(qel_op_symbolic_call_with_args(op, a)),
                    HasSubstr("QelOpSymbolic::call expects exactly one argument: this value will be bound to 'z'"));
    EXPECT_EQ(qel_op_symbolic_pretty_print(op).first, "func((V.z + 1))");
    EXPECT_EQ(Any0_::from(op).to_bytes()[1], 4);
}

TEST_F(CallableValues, ArityIsTheOneSharedSignatureLength) {
    const Any0_ l = lambda({"x"}, "x");
    EXPECT_EQ(*function_arity(function({{{type_int()}, l}, {{type_string()}, l}})), 1u);
    EXPECT_EQ(function_arity(function({{{type_int()}, l}, {{type_int(), type_int()}, lambda({"a", "b"}, "ab")}})).error(),
              "Function has ambiguous method arities {1, 2}");
}

TEST_F(CallableValues, NewStopsOnABrokenTable) {
    const Any0_ l = lambda({"x"}, "x");
    auto method = [&](const Any0_& signature, const Any0_& implementation) {
        return to_any0(mem::DictMut(mem::Shelf::Default)
                           .insert(std::string_view("signature"), signature)
                           .insert(std::string_view("implementation"), implementation)
                           .freeze());
    };
    const Any0_ good = method(to_any0(args({type_int()})), l);
    const Any0_ table = to_any0(args({good}));
    struct Case {
        Dict_ content;
        const char* want;
    };
    const Case cases[] = {
        {kwargs({}), "Function dispatch table must contain valid methods"},
        {kwargs({{"methods", first_of(1)}}), "Function dispatch table must contain valid methods"},
        {kwargs({{"methods", to_any0(args({}))}}), "Function dispatch table must contain at least one method"},
        {kwargs({{"methods", to_any0(args({method(to_any0(args({})), l)}))}}), "Function method signature must not be empty"},
        {kwargs({{"methods", to_any0(args({method(to_any0(args({type_int()})), first_of(1))}))}}),
         "Function method implementation must be a represented callable or QelOp"},
        {kwargs({{"methods", table}, {"bound_kwargs", to_any0(kwargs({}))}}), "Function bound_args must be an Array"},
        {kwargs({{"methods", table}, {"bound_args", to_any0(args({}))}}), "Function bound_kwargs must be a Dict"},
    };
    for (const Case& c : cases) EXPECT_EQ(panic_text([&] { function_new(c.content); }), c.want);
}

TEST_F(CallableValues, SimpleMethodsCallOrBecomePipelinePartials) {
    const Bytes e = entity_unidentified_fields(
        dict1({str_short("args"), array1({variable("a"), variable("b")}), str_short("body"), array1({})}),
        kSimpleMethodToken);
    auto m = simple_qel_method_new(*pool(e).to_Entity());
    ASSERT_TRUE(m);
    auto refused = simple_qel_method_new(*pool(entity_unidentified_fields(dict1({}))).to_Entity());
    ASSERT_FALSE(refused);
    EXPECT_THAT(text(refused.error()),
                HasSubstr("SimpleQelMethod expects an ET.SimpleQelMethod entity"));
    ev::EvaluatorEntries e2;
    std::vector<ev::InputPolicy> policies;
    e2.evaluate_simple_qel_method_with_input_policy = [&](const Entity_&, const Array_& a, const Dict_&,
                                                          ev::InputPolicy p) -> std::expected<Any0_, Any0_> {
        policies.push_back(p);
        return to_any0(a);
    };
    // Complete with two arguments; one short is a pipeline partial; none is the evaluator's to report.
    e2.callable_arguments_are_complete = [](std::string_view, std::string_view, const Entity_&, const Array_& a,
                                            const Dict_&) -> std::expected<bool, Any0_> { return a.length() == 2; };
    e2.callable_arguments_complete_after_pipeline_arg = [](std::string_view, std::string_view, const Entity_&,
                                                           const Array_& a, const Dict_&) -> std::expected<bool, Any0_> {
        return a.length() == 1;
    };
    ev::install_evaluator_entries(std::move(e2));
    EXPECT_EQ(text(*simple_qel_method_call_or_pipeline_partial(*m, args({first_of(1), first_of(2)}), kwargs({}))), "[1, 2]");
    auto partial = simple_qel_method_call_or_pipeline_partial(*m, args({first_of(1)}), kwargs({}));
    ASSERT_TRUE(partial && partial->as<QelOpChain_>());
    auto term = QelOpChainTerm::decode(*qelop_chain_nth(*partial->as<QelOpChain_>(), 0));
    ASSERT_TRUE(term);
    EXPECT_EQ(term->kind, QelOpChainTermKind::DeferredSimpleQelMethod);
    EXPECT_EQ(text(*simple_qel_method_call_or_pipeline_partial(*m, args({}), kwargs({}))), "[]");
    // Inside a function, a signature that covers the (undeclared) types runs the method prevalidated.
    policies.clear();
    const Function_ f = function({{{type_int(), type_int()}, Any0_::from(*m)}});
    EXPECT_EQ(text(*function_call_with_args(f, args({first_of(1), first_of(2)}))), "[1, 2]");
    EXPECT_EQ(policies, std::vector<ev::InputPolicy>{ev::InputPolicy::Prevalidated});
}

TEST_F(CallableValues, CoverageNeedsEqualDeclaredTypes) {
    const Any0_ int_t = type_int();
    const Any0_ string_t = type_string();
    auto method_with = [&](std::vector<Bytes> params) {
        Bytes all;
        for (const Bytes& p : params) all = cat({all, p});
        const Bytes e = entity_unidentified_fields(dict1({str_short("args"), with_u8_len(40, all), str_short("body"), array1({})}),
                                                   kSimpleMethodToken);
        return *simple_qel_method_new(*pool(e).to_Entity());
    };
    const Bytes int_bytes(int_t.to_bytes().begin(), int_t.to_bytes().end());
    struct Case {
        std::vector<Bytes> params;
        std::vector<Any0_> signature;
        bool covered;
    };
    const Case cases[] = {
        {{variable("a"), variable("b")}, {string_t, int_t}, true},   // nothing declared
        {{variable("a")}, {int_t, int_t}, false},                    // lengths differ
        {{variable("a", int_bytes)}, {int_t}, true},
        {{variable("a", int_bytes)}, {string_t}, false},
        {{}, {}, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(inputs_are_covered_by_signature(method_with(c.params), mem::array_from_iter(c.signature)), c.covered);
}

TEST_F(CallableValues, TextForms) {
    const Any0_ op = symbolic_z_plus_1();
    const Function_ one = function({{{type_int()}, op}});
    EXPECT_EQ(function_pretty_print(one, 0, false).first, "Function[(Int): func((V.z + 1))]");
    EXPECT_EQ(function_pretty_print(one, 0, true).first, "Function[\n  (Int): func((V.z + 1))\n]");
    const Function_ two = function({{{type_int()}, op}, {{type_string(), type_int()}, op}});
    EXPECT_EQ(function_pretty_print(two, 1, false).first,
              "Function[\n   (Int): func((V.z + 1)),\n   (String, Int): func((V.z + 1))\n ]");
    // A partial application shows its whole content.
    auto partial = function_call_with_args(function({{{type_int(), type_int()}, lambda({"a", "b"}, "ab")}}), args({}));
    EXPECT_TRUE(text(*partial).starts_with("Function[{")) << text(*partial);
    // A lambda whose one-line text passes 80 bytes spans lines below indent 10.
    const Lambda_ l = *lambda({"x"}, "x").as<Lambda_>();
    auto [at10, multi10] = lambda_pretty_print(l, 10, false);
    EXPECT_FALSE(multi10);
    EXPECT_EQ(at10.size(), 87u);
    auto [at3, multi3] = lambda_pretty_print(l, 3, false);
    EXPECT_TRUE(multi3);
    EXPECT_TRUE(at3.ends_with("(tag='x'))\n      )")) << at3;
}

TEST_F(CallableValues, ASpecialisedLambdaIsStoredInPlaceOfTheGivenOne) {
    const Any0_ replacement = pool(entity_unidentified_fields(dict1({str_short("args"), array1({})}), kLambdaToken));
    ev::EvaluatorEntries e;
    e.specialize_lambda_entity = [&](const Entity_&) -> std::expected<Entity_, std::string> { return *replacement.to_Entity(); };
    ev::install_evaluator_entries(std::move(e));
    const Lambda_ l = *lambda({"x"}, "x").as<Lambda_>();
    EXPECT_EQ(text(to_any0(lambda_entity(l))), text(replacement));
}

}  // namespace
