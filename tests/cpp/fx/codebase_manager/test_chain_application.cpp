#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "../../test_values.hpp"
#include "fx/codebase_manager/function_spec_store.hpp"
#include "fx/codebase_manager/legacy_call.hpp"
#include "fx/codebase_manager/op_call.hpp"
#include "fx/codebase_manager/map_op.hpp"
#include "fx/codebase_manager/method_dispatch_store.hpp"
#include "fx/codebase_manager/partial_eval.hpp"
#include "fx/codebase_manager/pipeline_values.hpp"
#include "layout_types/callable_values.hpp"
#include "layout_types/pipeline_values.hpp"
#include "layout_types/uids.hpp"
#include "union_types/qelop_calls.hpp"
#include "union_types/type_definitions.hpp"
#include "various/memory/allocator.hpp"
#include "various/memory/builders.hpp"

using namespace qel::fx::codebase_manager;
using namespace test_values;
namespace lt = qel::layout_types;
namespace mem = qel::various::memory;
namespace ut = qel::union_types;
using lt::Any0_;
using qel::union_types::NamedType;

namespace {

std::vector<std::string> ran;

// Compiled methods: code 121 (Int) -> Int, 112 (String) -> String, 14 (Int, Int) -> Int,
// 6 (String, Int) -> String. Each notes its call and answers its first argument; the Int
// methods panic on 13.
bool is_13(const lt::Int_& i) {
    const Any0_ v = lt::to_any0(i);  // an inline value's bytes live in its handle: keep it
    const auto b = v.to_bytes();
    return b.size() == 9 && b[0] == 11 && b[1] == 13;
}
lt::Int_ int_method(const lt::Int_& i) {
    ran.push_back("Int");
    if (is_13(i)) qel::panic("thirteen");
    return i;
}
lt::String_ string_method(const lt::String_& s) { ran.push_back("String"); return s; }
lt::Int_ int_int_method(const lt::Int_& i, const lt::Int_&) {
    ran.push_back("Int, Int");
    if (is_13(i)) qel::panic("thirteen");
    return i;
}
lt::String_ string_int_method(const lt::String_& s, const lt::Int_&) { ran.push_back("String, Int"); return s; }

template <class F>
EntryPoint entry(F* f) { return reinterpret_cast<EntryPoint>(f); }

std::array<std::uint8_t, 22> uid_of(const std::string& head) {
    return lt::SnapshotUID_::new_("🧊-" + head + "-547665765756754367657671").value().bytes;
}
std::array<std::uint8_t, 28> method_key(const std::string& head) {
    std::array<std::uint8_t, 28> b{34, 0xe7, 0xb1, 0x2b, 0x77, 0xc7};
    const auto uid = uid_of(head);
    std::memcpy(b.data() + 6, uid.data(), 22);
    return b;
}
lt::QelOpEmptyUID_ op_of(const std::string& head) {
    lt::QelOpEmptyUID_ op;
    op.bytes[0] = 24;
    const auto uid = uid_of(head);
    std::memcpy(op.bytes.data() + 1, uid.data(), 22);
    return op;
}
Any0_ type_of(NamedType t) { return lt::to_any0(qel::union_types::named_type(t)); }

struct Param {
    const char* name;
    NamedType type;
    std::optional<Any0_> default_value = std::nullopt;
};

lt::Array_ array_of(std::initializer_list<Any0_> values) {
    auto a = mem::ArrayMut(mem::Shelf::Default);
    for (const Any0_& v : values) a = std::move(a).append(v);
    return std::move(a).freeze();
}
lt::Dict_ dict_of(std::initializer_list<std::pair<const char*, Any0_>> pairs) {
    auto d = mem::DictMut(mem::Shelf::Default);
    for (const auto& [k, v] : pairs) d = std::move(d).insert(std::string_view(k), v);
    return std::move(d).freeze();
}

Any0_ definition(const std::vector<Param>& params, const std::string& method) {
    auto sig = mem::ArrayMut(mem::Shelf::Default);
    for (const Param& p : params) {
        auto d = mem::DictMut(mem::Shelf::Default).insert(std::string_view("name"), std::string_view(p.name));
        d = std::move(d).insert(std::string_view("type"), type_of(p.type));
        if (p.default_value) d = std::move(d).insert(std::string_view("default"), *p.default_value);
        sig = std::move(sig).append(lt::to_any0(std::move(d).freeze()));
    }
    const Any0_ signature = lt::to_any0(std::move(sig).freeze());
    const auto key = method_key(method);
    return lt::to_any0(mem::DictMut(mem::Shelf::Default)
                           .insert(std::string_view("signature"), signature)
                           .insert(std::string_view("method"), Any0_::from(lt::EntitySnapshot_::from_ptr(key.data())))
                           .freeze());
}

void define(const std::string& fn, const std::vector<std::pair<std::vector<Param>, std::string>>& methods) {
    auto list = mem::ArrayMut(mem::Shelf::Default);
    for (const auto& [params, method] : methods) list = std::move(list).append(definition(params, method));
    const auto fkey = function_key(uid_of(fn));
    insert_into_function_spec_store(lt::EntitySnapshot_::from_ptr(fkey.data()), lt::to_any0(std::move(list).freeze()));
}

// A method defined in Python: notes its call and answers its first argument, or throws what it
// is told to.
struct PythonDouble : PythonMethodRecord {
    int throws = 0;  // 0: answers; 1: a panic; 2: a payload without text
    std::optional<Any0_> call(std::span<const Any0_> args) override {
        ran.push_back("Python");
        if (throws == 1) qel::panic("python method failed");
        if (throws == 2) throw 42;
        return args[0];
    }
};
std::shared_ptr<PythonDouble> python_answers = std::make_shared<PythonDouble>();
std::shared_ptr<PythonDouble> python_panics = std::make_shared<PythonDouble>();
std::shared_ptr<PythonDouble> python_throws_int = std::make_shared<PythonDouble>();

void install_methods() {
    static bool done = false;
    if (done) return;
    done = true;
    python_panics->throws = 1;
    python_throws_int->throws = 2;
    auto put = [](const char* head, MethodType m) {
        insert_into_method_dispatch_store(MethodID::snapshot(method_key(head)), std::move(m));
    };
    put("c503000000000000000a", CompiledMethod{121, entry(&int_method)});
    put("c503000000000000000b", CompiledMethod{112, entry(&string_method)});
    put("c503000000000000000c", CompiledMethod{14, entry(&int_int_method)});
    put("c503000000000000000d", CompiledMethod{6, entry(&string_int_method)});
    put("c503000000000000000e", PythonMethod{python_answers});
    put("c503000000000000000f", PythonMethod{python_panics});
    put("c5030000000000000010", PythonMethod{python_throws_int});
    // One-parameter functions.
    define("d503000000000000000a", {{{{"x", NamedType::Int}}, "c503000000000000000a"},
                                    {{{"x", NamedType::QelString}}, "c503000000000000000b"}});
    define("d503000000000000000b", {{{{"x", NamedType::Any}}, "c503000000000000000f"}});
    define("d503000000000000000c", {{{{"x", NamedType::Any}}, "c5030000000000000010"}});
    // Two-parameter functions for partials: compiled Int and String methods; the same with the
    // String method in Python.
    define("d503000000000000000d", {{{{"x", NamedType::Int}, {"n", NamedType::Int}}, "c503000000000000000c"},
                                    {{{"x", NamedType::QelString}, {"n", NamedType::Int}}, "c503000000000000000d"}});
    define("d503000000000000000e", {{{{"x", NamedType::Int}, {"n", NamedType::Int}}, "c503000000000000000c"},
                                    {{{"x", NamedType::QelString}, {"n", NamedType::Int}}, "c503000000000000000e"}});
}

bool same(const Any0_& a, const Any0_& b) {
    auto p = a.to_bytes(), q = b.to_bytes();
    return std::equal(p.begin(), p.end(), q.begin(), q.end());
}

// The text of an error value's field.
std::string field(const Any0_& error, const char* key) {
    const auto e = error.as<lt::ErrorWithoutUID_>();
    if (!e) return "<no error value: " + error.repr() + ">";
    const Any0_ fields = lt::qel_value_from_pointer_no_copy(error.to_bytes().data() + 7);
    auto v = qel::fx::codebase_manager::dict_get(fields, key);
    if (!v) return "<no field>";
    return std::string(v->narrow<lt::String_>()->as_str());
}

// Lambdas stand in as stages through the call table: a lambda's entity token picks what the
// double does (token byte 1: pass the input on noted, 2: fail).
std::vector<Any0_> lambda_inputs;
lt::CallOutcome fake_lambda(const lt::Lambda_& l, const lt::Array_& args) {
    auto it = args.into_iter();
    const Any0_ input = *it.next();
    lambda_inputs.push_back(input);
    if (Any0_::from(l).to_bytes()[3] == 2) return std::unexpected(lt::error_with_what("Pipe", "lambda refused"));
    return input;
}

class ChainApplication : public ::testing::Test {
protected:
    void SetUp() override {
        install_methods();
        ran.clear();
        lambda_inputs.clear();
        frontier_ = mem::get_shelf_allocator_frontier_this_thread();
        hooks_ = ut::qelop_call_hooks();
        hooks_.lambda_call_with_args = &fake_lambda;
        previous_ = ut::install_qelop_call_hooks(&hooks_);
    }
    void TearDown() override {
        ut::install_qelop_call_hooks(previous_);
        mem::set_shelf_allocator_frontier_and_clear_this_thread(frontier_);
    }
    Any0_ lambda(std::uint8_t kind) { return pool(cat({{71, 5}, entity_unidentified({kind, 2, 3, 4, 5})})); }
    Any0_ partial(const std::string& fn, lt::Array_ args) {
        return Any0_::from(uid_pipeline_partial(op_of(fn), args, dict_of({})));
    }
    // The partial's one term, a deferred call.
    Any0_ deferred(const std::string& fn, lt::Array_ args) {
        return *lt::qelop_chain_nth(*partial(fn, args).as<lt::QelOpChain_>(), 0);
    }
    Any0_ chain(std::initializer_list<Any0_> terms) {
        return Any0_::from(lt::qelop_chain_new(std::vector<Any0_>(terms)));
    }
    std::expected<Any0_, std::string> apply(const Any0_& chain, const Any0_& input) {
        return apply_qelop_chain(*chain.as<lt::QelOpChain_>(), input);
    }
    std::uint64_t frontier() { return mem::get_shelf_allocator_frontier_this_thread(); }
    Pool pool;

private:
    std::uint64_t frontier_ = 0;
    ut::QelOpCallHooks hooks_;
    const ut::QelOpCallHooks* previous_ = nullptr;
};

TEST_F(ChainApplication, StagesRunInOrderAndTheResultLandsWhereTheCallStarted) {
    // A value stored in a buffer is copied to where the call started; one held in its handle
    // leaves the frontier where it was.
    const Any0_ text = pool(str_short(std::string(40, 'a'))), five = pool(i64(5));
    const Any0_ empty = chain({});
    const std::uint64_t f0 = frontier();
    auto out = apply(empty, text);
    ASSERT_TRUE(out.has_value());
    EXPECT_TRUE(same(*out, text));
    EXPECT_EQ(out->ptr_to_data().value(), reinterpret_cast<const std::uint8_t*>(f0));
    EXPECT_EQ(frontier(), f0 + 42);
    auto inline_out = apply(empty, five);
    EXPECT_TRUE(same(*inline_out, five));
    EXPECT_EQ(frontier(), f0 + 42);

    const Any0_ stages = chain({deferred("d503000000000000000a", array_of({})), lambda(1)});
    auto two = apply(stages, pool(str_short("s")));
    ASSERT_TRUE(two.has_value());
    EXPECT_EQ(ran, std::vector<std::string>{"String"});
    ASSERT_EQ(lambda_inputs.size(), 1u);
    EXPECT_TRUE(same(lambda_inputs[0], pool(str_short("s"))));
}

TEST_F(ChainApplication, NoMatchingMethodFlowsToTheNextStage) {
    const Any0_ stages = chain({deferred("d503000000000000000a", array_of({})), lambda(1)});
    auto out = apply(stages, pool(f64(1.5)));
    ASSERT_TRUE(out.has_value());
    ASSERT_EQ(lambda_inputs.size(), 1u);
    const Any0_ error = lambda_inputs[0];
    EXPECT_TRUE(same(*out, error));
    EXPECT_EQ(field(error, "what").rfind("No matching method found for QelOp('🧊-d503000000000000000a-", 0), 0u);
    EXPECT_EQ(field(error, "curried_args"), "[1.5]");
    EXPECT_EQ(field(error, "input_value"), "1.5");
    EXPECT_EQ(field(error, "qelop"), "QelOp('🧊-d503000000000000000a-547665765756754367657671')");
    EXPECT_NE(error.repr().find("NoMatchingMethod"), std::string::npos);
}

// The second method engine is not in the build: its stages answer as calls with no method, and
// its partials are refused with its text.
TEST_F(ChainApplication, OpsNamedByHashWaitForTheirEngine) {
    const auto op = *lt::qelop_empty_hash_new("🗿-" + std::string(64, 'b'));
    const std::string qelop = "QelOp('🗿-" + std::string(64, 'b') + "')";
    const lt::QelOpChainTerm term{lt::QelOpChainTermKind::DeferredHash, Any0_::from(op), array_of({}), dict_of({})};
    auto out = apply(chain({term.encode()}), pool(i64(1)));
    ASSERT_TRUE(out.has_value());
    EXPECT_EQ(field(*out, "what"), "No matching method found for " + qelop +
                                       " with complete pipeline arguments [1] and {}. not yet implemented");
    EXPECT_EQ(field(*out, "qelop"), qelop);
    EXPECT_EQ(field(*out, "input_value"), "1");
    const lt::QelOp_ by_hash = *Any0_::from(op).to_QelOp();
    EXPECT_EQ(compose_qelops(by_hash, *lambda(1).to_QelOp()).error(), "not yet implemented");
}

TEST_F(ChainApplication, APanicInALegacyMethodBecomesMethodPanicked) {
    struct Case { const char* fn; Any0_ input; std::string what; };
    const Case cases[] = {
        {"d503000000000000000a", pool(i64(13)), "thirteen"},                   // compiled method
        {"d503000000000000000b", pool(i64(1)), "python method failed"},       // Python method, a panic
        {"d503000000000000000c", pool(i64(1)), "non-string panic payload"},   // a payload without text
    };
    for (const Case& c : cases) {
        const Any0_ stages = chain({deferred(c.fn, array_of({})), lambda(1)});
        const std::uint64_t f0 = frontier();
        auto out = apply(stages, c.input);
        ASSERT_TRUE(out.has_value()) << c.fn;
        EXPECT_EQ(field(*out, "what"), c.what);
        EXPECT_EQ(field(*out, "method_uid"), "deferred UID dispatch");
        EXPECT_EQ(field(*out, "qelop_uid"), "QelOp('🧊-" + std::string(c.fn) + "-547665765756754367657671')");
        EXPECT_EQ(field(*out, "input_value"), c.input.repr());
        EXPECT_EQ(field(*out, "partial_args"), "[" + c.input.repr() + "]");
        EXPECT_EQ(out->ptr_to_data().value(), reinterpret_cast<const std::uint8_t*>(f0));
    }
}

TEST_F(ChainApplication, FailuresStopTheChainAndGiveTheShelfBack) {
    const Any0_ inner = chain({lambda(1)});
    const Any0_ three_fields = pool(array1({nil(), nil(), nil()}));
    struct Case { Any0_ chain; std::string message; };
    const Case cases[] = {
        {chain({inner}), "invalid QelOpChain stage 0: expected a represented callable or deferred QelOp call, got " +
                             qel::layout_types::debug_form(inner)},
        {chain({lambda(1), three_fields}),
         "invalid QelOpChain stage 1: deferred QelOp call must contain exactly four fields, got 3 in " +
             qel::layout_types::debug_form(three_fields)},
        {chain({lambda(2)}), "error applying Lambda at QelOpChain stage 0: " +
                                 lt::error_with_what("Pipe", "lambda refused").repr()},
        {chain({deferred("ffff000000000000000a", array_of({}))}),
         "Function specification with uid 'ET.FunctionDefinition('🧊-ffff000000000000000a-547665765756754367657671')' "
         "not found in function_specification_store"},
    };
    for (const Case& c : cases) {
        const std::uint64_t f0 = frontier();
        auto out = apply(c.chain, pool(i64(1)));
        ASSERT_FALSE(out.has_value());
        EXPECT_EQ(out.error(), c.message);
        EXPECT_EQ(frontier(), f0);
    }
}

TEST_F(ChainApplication, ForcingALazyValue) {
    const Any0_ lazy = Any0_::from(combine_qelval_qelopchain(
        pool(i64(7)), *chain({deferred("d503000000000000000a", array_of({})), lambda(1)}).as<lt::QelOpChain_>()));
    const std::uint64_t f0 = frontier();
    auto out = evaluate_lazy_value(*lazy.as<lt::LazyValue_>());
    ASSERT_TRUE(out.has_value());
    EXPECT_TRUE(same(*out, pool(i64(7))));
    EXPECT_EQ(ran, std::vector<std::string>{"Int"});
    EXPECT_EQ(frontier(), f0);  // the Int is held in its handle
    // A lazy value without its chain is refused, not read past its end.
    const std::vector<Any0_> alone{pool(i64(1))};
    EXPECT_FALSE(evaluate_lazy_value(lt::lazy_value_new(alone)).has_value());
}

TEST(PartialEvaluation, TailArgumentsOfAMethodWithADefault) {
    Pool pool;
    const Any0_ one = pool(i64(1));
    const Any0_ def = definition({{"x", NamedType::Int}, {"y", NamedType::Int}, {"z", NamedType::Int, one}},
                                 "c503000000000000000c");
    const lt::Dict_ d = *def.narrow<lt::Dict_>();
    const Any0_ five = pool(i64(5)), six = pool(i64(6)), seven = pool(i64(7)), s = pool(str_short("s"));
    struct Case { lt::Array_ args; lt::Dict_ kwargs; bool accepted; };
    const Case cases[] = {
        {array_of({five}), dict_of({}), true},
        {array_of({five, six}), dict_of({}), true},
        {array_of({}), dict_of({}), false},                     // fewer than the one without default
        {array_of({five, six, seven}), dict_of({}), false},     // more than the tail
        {array_of({}), dict_of({{"y", five}}), true},
        {array_of({five}), dict_of({{"z", six}}), true},
        {array_of({five}), dict_of({{"x", six}}), false},       // the first parameter is the pipe's
        {array_of({five}), dict_of({{"w", six}}), false},       // no such parameter
        {array_of({five}), dict_of({{"y", six}}), false},       // y is taken by position already
        {array_of({s}), dict_of({}), false},                    // wrong type
    };
    for (const Case& c : cases) EXPECT_EQ(attempt_partial_eval(d, c.args, c.kwargs), c.accepted) << c.args.repr();
}

TEST_F(ChainApplication, ComposingOps) {
    const lt::QelOp_ l1 = *lambda(1).to_QelOp(), l2 = *lambda(3).to_QelOp();
    auto both = compose_qelops(l1, l2);
    ASSERT_TRUE(both.has_value());
    const auto terms = lt::qelop_chain_terms(*both);
    ASSERT_EQ(terms.size(), 2u);
    EXPECT_TRUE(same(terms[0], lt::to_any0(l1)));
    EXPECT_TRUE(same(terms[1], lt::to_any0(l2)));
    for (const Any0_& t : terms) EXPECT_EQ(lt::QelOpChainTerm::decode(t)->kind, lt::QelOpChainTermKind::Lambda);

    const lt::Array_ tail = array_of({pool(i64(1))});
    EXPECT_EQ(prepare_qelop_for_pipeline(l1, tail, dict_of({})).error(),
              "applying additional arguments to a Lambda pipeline stage is not supported");
    EXPECT_EQ(prepare_qelop_for_pipeline(*Any0_::from(*both).to_QelOp(), tail, dict_of({})).error(),
              "cannot apply additional arguments to an existing QelOpChain");

    // An op by UID becomes a stage only when one of its methods takes the tail.
    const lt::QelOp_ by_uid = *Any0_::from(op_of("d503000000000000000d")).to_QelOp();
    auto stage = prepare_qelop_for_pipeline(by_uid, tail, dict_of({}));
    ASSERT_TRUE(stage.has_value());
    EXPECT_EQ(lt::QelOpChainTerm::decode(*lt::qelop_chain_nth(*stage, 0))->kind, lt::QelOpChainTermKind::DeferredUid);
    EXPECT_EQ(prepare_qelop_for_pipeline(by_uid, array_of({}), dict_of({})).error().rfind(
                  "QelOp called with invalid pipeline-tail arguments: ", 0),
              0u);
    EXPECT_EQ(can_prepare_legacy_pipeline_partial(op_of("ffff000000000000000a"), tail, dict_of({})).error().rfind(
                  "Function specification with uid '", 0),
              0u);
}

TEST_F(ChainApplication, MapGoesThroughPreparedMethodsOrTheGenericCall) {
    const Any0_ n = pool(i64(2));
    const Any0_ one = pool(i64(1)), s = pool(str_short("s")), f = pool(f64(0.5));
    const auto map = [&](const std::string& fn, std::initializer_list<Any0_> xs) {
        return map_qelop_call1(array_of(xs), *partial(fn, array_of({n})).to_QelOp());
    };
    EXPECT_TRUE(map("d503000000000000000d", {}).is_empty());
    EXPECT_TRUE(ran.empty());

    const lt::Array_ mixed = map("d503000000000000000d", {one, s, one});
    EXPECT_EQ(ran, (std::vector<std::string>{"Int, Int", "String, Int", "Int, Int"}));
    EXPECT_EQ(mixed.repr(), "[1, 's', 1]");

    // An element no prepared method takes goes through the generic call.
    ran.clear();
    const lt::Array_ other = map("d503000000000000000d", {f});
    auto it = other.into_iter();
    EXPECT_NE(it.next()->repr().find("NoMatchingMethod"), std::string::npos);

    // The prepared path calls the compiled method directly, so its panic stops the map; with a
    // method in Python the generic call runs, whose chain turns that panic into an error value.
    const Any0_ thirteen = pool(i64(13));
    EXPECT_EQ(panic_text([&] { map("d503000000000000000d", {thirteen}); }), "thirteen");
    ran.clear();
    const lt::Array_ generic = map("d503000000000000000e", {s, thirteen});
    EXPECT_EQ(ran, (std::vector<std::string>{"Python", "Int, Int"}));
    auto g = generic.into_iter();
    EXPECT_EQ(g.next()->repr(), "'s'");
    EXPECT_EQ(field(*g.next(), "what"), "thirteen");

    // Any other op takes the generic call for every element.
    ran.clear();
    const lt::Array_ through_lambda = map_qelop_call1(array_of({one, s}), *lambda(1).to_QelOp());
    EXPECT_EQ(lambda_inputs.size(), 2u);
    EXPECT_EQ(through_lambda.repr(), "[1, 's']");
}

}  // namespace
