#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../test_values.hpp"
#include "layout_types/any1.hpp"
#include "layout_types/pipeline_values.hpp"
#include "layout_types/text_forms.hpp"
#include "union_types/qelop_calls.hpp"
#include "various/memory/allocator.hpp"

using namespace test_values;
using namespace qel::union_types;
namespace lt = qel::layout_types;

namespace {

const std::string kUidText = "🧊-3a551f2bea454c287346-547665765756754367657671";
const std::string kHashText = "🗿-" + std::string(64, 'a');

// What the fake paths saw, and what they answer.
struct Seen {
    std::vector<std::string> paths;
    std::vector<lt::Any0_> inputs;
    std::vector<std::vector<lt::Any0_>> args;
    std::vector<bool> kwargs_empty;
};
Seen seen;
CallResult routine_answer = std::unexpected(std::string("unset"));
std::expected<bool, std::string> admits = false;
CalleeResult callee_answer = lt::Any0_{};

std::vector<lt::Any0_> elements(const lt::Array_& a) {
    std::vector<lt::Any0_> out;
    lt::ArrayIterator it = a.into_iter();
    while (auto v = it.next()) out.push_back(*v);
    return out;
}
bool empty(const lt::Dict_& d) { return lt::to_any0(d).to_bytes().size() == 2; }

CallResult fake_apply(const lt::QelOpChain_&, const lt::Any0_& input) {
    seen.paths.push_back("apply");
    seen.inputs.push_back(input);
    return lt::to_any0(lt::String_::new_("applied"));
}
CallResult fake_uid_routine(const lt::QelOpEmptyUID_&, const lt::Array_& args, const lt::Dict_& kwargs) {
    seen.paths.push_back("uid");
    seen.args.push_back(elements(args));
    seen.kwargs_empty.push_back(empty(kwargs));
    return routine_answer;
}
CallResult fake_hash_routine(const lt::QelOpEmptyHash_&, const lt::Array_& args, const lt::Dict_& kwargs) {
    seen.paths.push_back("hash");
    seen.args.push_back(elements(args));
    seen.kwargs_empty.push_back(empty(kwargs));
    return routine_answer;
}
std::expected<bool, std::string> fake_admits(const lt::QelOpEmptyUID_&, const lt::Array_& args, const lt::Dict_&) {
    seen.paths.push_back("admits");
    seen.args.push_back(elements(args));
    return admits;
}
CalleeResult fake_pipeline_arg(const lt::Function_&, const lt::Any0_& input) {
    seen.paths.push_back("function input");
    seen.inputs.push_back(input);
    return callee_answer;
}
CalleeResult fake_function(const lt::Function_&, const lt::Array_& args) {
    seen.paths.push_back("function args");
    seen.args.push_back(elements(args));
    return callee_answer;
}
CalleeResult fake_lambda(const lt::Lambda_&, const lt::Array_& args) {
    seen.paths.push_back("lambda");
    seen.args.push_back(elements(args));
    return callee_answer;
}
CalleeResult fake_simple(const lt::SimpleQelMethod_&, const lt::Array_& args) {
    seen.paths.push_back("simple");
    seen.args.push_back(elements(args));
    return callee_answer;
}
CalleeResult fake_symbolic(const lt::QelOpSymbolic_&, const lt::Array_& args) {
    seen.paths.push_back("symbolic");
    seen.args.push_back(elements(args));
    return callee_answer;
}

const QelOpCallHooks kFakes = [] {
    QelOpCallHooks h;
    h.apply_qelop_chain = &fake_apply;
    h.qelop_empty_uid_call_method = &fake_uid_routine;
    h.qelop_empty_hash_pipeline_partial_method = &fake_hash_routine;
    h.can_prepare_legacy_pipeline_partial = &fake_admits;
    h.function_call_from_pipeline_arg = &fake_pipeline_arg;
    h.function_call_with_args = &fake_function;
    h.lambda_call_with_args = &fake_lambda;
    h.simple_qel_method_call_with_args = &fake_simple;
    h.symbolic_call_with_args = &fake_symbolic;
    return h;
}();
const QelOpCallHooks kNone{};

class QelOpCalls : public ::testing::Test {
protected:
    void SetUp() override {
        frontier_ = qel::various::memory::get_shelf_allocator_frontier_this_thread();
        seen = {};
        routine_answer = std::unexpected(std::string("unset"));
        admits = false;
        callee_answer = lt::Any0_{};
        previous_ = install_qelop_call_hooks(&kFakes);
    }
    void TearDown() override {
        install_qelop_call_hooks(previous_);
        qel::various::memory::set_shelf_allocator_frontier_and_clear_this_thread(frontier_);
    }
    lt::QelOp_ op(const lt::Any0_& v) { return *v.to_QelOp(); }
    lt::QelOp_ chain() { return op(lt::Any0_::from(lt::qelop_chain_new({}))); }
    lt::QelOp_ uid() { return op(lt::Any0_::from(*lt::qelop_empty_uid_new(kUidText))); }
    lt::QelOp_ hash() { return op(lt::Any0_::from(*lt::qelop_empty_hash_new(kHashText))); }
    lt::QelOp_ family71(std::uint8_t sub) { return op(pool(cat({{71, sub}, entity_unidentified()}))); }
    lt::Any0_ x() { return pool(i64(1)); }
    lt::Any0_ y() { return pool(str_short("y")); }
    lt::Any0_ z() { return pool(nil()); }
    // An error of a built-in type name ("Pipe"), so that its text form can name it.
    lt::Any0_ error_value() {
        return pool(cat({{74, 1}, {0x0c, 0x66, 0xfa, 0x64, 0xc4}, dict1({str_short("what"), str_short("bad")})}));
    }
    static bool same(const lt::Any0_& a, const lt::Any0_& b) {
        auto p = a.to_bytes(), q = b.to_bytes();
        return std::equal(p.begin(), p.end(), q.begin(), q.end());
    }
    Pool pool;

private:
    std::uint64_t frontier_ = 0;
    const QelOpCallHooks* previous_ = nullptr;
};

TEST_F(QelOpCalls, AChainIsAppliedToTheFirstArgumentOnly) {
    auto two = call2(chain(), x(), y());
    ASSERT_TRUE(two.has_value());
    EXPECT_EQ(two->repr(), "'applied'");
    auto six = call6(chain(), y(), x(), x(), x(), x(), x());
    ASSERT_TRUE(six.has_value());
    ASSERT_EQ(seen.paths, (std::vector<std::string>{"apply", "apply"}));
    EXPECT_TRUE(same(seen.inputs[0], x()));
    EXPECT_TRUE(same(seen.inputs[1], y()));
}

TEST_F(QelOpCalls, NamedOpsTakeEveryArgumentButTheFirstThenApplyTheirChainToIt) {
    routine_answer = lt::Any0_::from(lt::qelop_chain_new({}));
    auto result = call3(uid(), x(), y(), z());
    ASSERT_TRUE(result.has_value());
    ASSERT_EQ(seen.paths, (std::vector<std::string>{"uid", "apply"}));
    ASSERT_EQ(seen.args[0].size(), 2u);
    EXPECT_TRUE(same(seen.args[0][0], y()) && same(seen.args[0][1], z()));
    EXPECT_TRUE(seen.kwargs_empty[0]);
    EXPECT_TRUE(same(seen.inputs[0], x()));

    seen = {};
    ASSERT_TRUE(call1(hash(), y()).has_value());
    ASSERT_EQ(seen.paths, (std::vector<std::string>{"hash", "apply"}));
    EXPECT_TRUE(seen.args[0].empty());
    EXPECT_TRUE(same(seen.inputs[0], y()));
}

TEST_F(QelOpCalls, ANamedOpWhoseRoutineYieldsNoChainIsTheMismatchText) {
    struct Case {
        CallResult answer;
        std::string v1, v2;
    };
    const Case cases[] = {
        {x(), "V1 pipeline partial did not produce a QelOpChain", "V2 pipeline partial did not produce a QelOpChain"},
        // An error value is a plain result here: it is discarded, not passed on.
        {error_value(), "V1 pipeline partial did not produce a QelOpChain",
         "V2 pipeline partial did not produce a QelOpChain"},
        {std::unexpected(std::string("routine failed")), "routine failed", "routine failed"},
    };
    for (const Case& c : cases) {
        routine_answer = c.answer;
        auto by_uid = call2(uid(), x(), y());
        auto by_hash = call1(hash(), x());
        ASSERT_FALSE(by_uid.has_value());
        ASSERT_FALSE(by_hash.has_value());
        EXPECT_EQ(by_uid.error(), c.v1);
        EXPECT_EQ(by_hash.error(), c.v2);
    }
    EXPECT_EQ(std::count(seen.paths.begin(), seen.paths.end(), "apply"), 0);
}

TEST_F(QelOpCalls, ASymbolicOpTakesOneArgumentOnly) {
    callee_answer = x();
    ASSERT_TRUE(call1(family71(4), y()).has_value());
    ASSERT_EQ(seen.paths, (std::vector<std::string>{"symbolic"}));
    ASSERT_EQ(seen.args[0].size(), 1u);

    const std::string dx = lt::debug_form(lt::to_Any1(x())), dy = lt::debug_form(lt::to_Any1(y()));
    auto two = call2(family71(4), x(), y());
    ASSERT_FALSE(two.has_value());
    EXPECT_EQ(two.error(), "A QelOpSymbolic can only be called with one argument. Here it was called with two "
                           "arguments: " + dx + " and " + dy);
    auto three = call3(family71(4), x(), y(), x());
    EXPECT_EQ(three.error(), "A QelOpSymbolic can only be called with one argument. Here it was called with three "
                             "arguments: " + dx + ", " + dy + ", and " + dx);
    auto six = call6(family71(4), x(), x(), x(), x(), x(), y());
    EXPECT_EQ(six.error(), "A QelOpSymbolic can only be called with one argument. Here it was called with six "
                           "arguments: " + dx + ", " + dx + ", " + dx + ", " + dx + ", " + dx + ", and " + dy);
    EXPECT_EQ(seen.paths.size(), 1u);
}

TEST_F(QelOpCalls, FunctionsLambdasAndSimpleMethodsGetTheirArgumentsPacked) {
    callee_answer = x();
    ASSERT_TRUE(call1(family71(7), y()).has_value());
    ASSERT_TRUE(call2(family71(7), y(), z()).has_value());
    ASSERT_TRUE(call2(family71(5), y(), z()).has_value());
    ASSERT_TRUE(call1(family71(6), y()).has_value());
    EXPECT_EQ(seen.paths, (std::vector<std::string>{"function input", "function args", "lambda", "simple"}));
    EXPECT_TRUE(same(seen.inputs[0], y()));
    ASSERT_EQ(seen.args.size(), 3u);
    EXPECT_EQ(seen.args[0].size(), 2u);
    EXPECT_TRUE(same(seen.args[0][0], y()) && same(seen.args[0][1], z()));
    EXPECT_EQ(seen.args[1].size(), 2u);
    EXPECT_EQ(seen.args[2].size(), 1u);
}

TEST_F(QelOpCalls, ACalleeFailureIsPrefixedWithTheArityAnErrorResultPassesThrough) {
    const lt::Any0_ error = error_value();
    callee_answer = error;
    auto returned = call2(family71(5), x(), y());
    ASSERT_TRUE(returned.has_value());
    EXPECT_TRUE(same(*returned, error));

    callee_answer = std::unexpected(error);
    auto failed = call3(family71(7), x(), y(), z());
    ASSERT_FALSE(failed.has_value());
    EXPECT_EQ(failed.error(), "Error in QelOp_::call3: " + error.repr());
    EXPECT_EQ(call1(family71(4), x()).error(), "Error in QelOp_::call1: " + error.repr());
    EXPECT_EQ(call5(family71(6), x(), x(), x(), x(), x()).error(), "Error in QelOp_::call5: " + error.repr());
}

TEST_F(QelOpCalls, PartialApplicationIsForOpsNamedByUid) {
    const std::string refused = "self.partial1(...) can only be called on a QelOp which is a QelOpEmptyUID";
    for (const lt::QelOp_& other : {chain(), hash(), family71(4), family71(7)}) {
        auto p = partial1(other, x());
        ASSERT_FALSE(p.has_value());
        EXPECT_EQ(p.error(), refused);
    }

    admits = true;
    auto p = partial1(uid(), y());
    ASSERT_TRUE(p.has_value());
    const lt::Any0_ chain_value = lt::to_any0(*p);
    ASSERT_EQ(chain_value.variant(), lt::Any0Variant::QelOpChain);
    auto term = lt::QelOpChainTerm::decode(*lt::qelop_chain_nth(*chain_value.as<lt::QelOpChain_>(), 0));
    ASSERT_TRUE(term.has_value());
    EXPECT_EQ(term->kind, lt::QelOpChainTermKind::DeferredUid);
    EXPECT_TRUE(same(term->op, lt::to_any0(uid())));
    ASSERT_EQ(elements(*term->args).size(), 1u);
    EXPECT_TRUE(same(elements(*term->args)[0], y()));
    EXPECT_FALSE(lt::qelop_chain_nth(*chain_value.as<lt::QelOpChain_>(), 1).has_value());

    admits = false;
    auto no = partial1(uid(), y());
    ASSERT_FALSE(no.has_value());
    EXPECT_EQ(no.error().rfind("QelOp called with invalid pipeline-tail arguments: QelOpEmptyUID_ QelOp('" + kUidText +
                                   "'), args: ",
                               0),
              0u);
    EXPECT_NE(no.error().find(", kwargs: "), std::string::npos);

    admits = std::unexpected(std::string("Function specification not found"));
    EXPECT_EQ(partial1(uid(), y()).error(), "Function specification not found");
}

TEST_F(QelOpCalls, PathsNotInstalledAnswerNotYetImplemented) {
    install_qelop_call_hooks(&kNone);
    for (const lt::QelOp_& o : {chain(), uid(), hash(), family71(4), family71(5), family71(6), family71(7)}) {
        auto r = call1(o, x());
        ASSERT_FALSE(r.has_value());
        EXPECT_EQ(r.error(), "not yet implemented");
    }
    EXPECT_EQ(call2(family71(7), x(), y()).error(), "not yet implemented");
    EXPECT_EQ(partial1(uid(), x()).error(), "not yet implemented");
}

TEST_F(QelOpCalls, TheDefaultTableRunsTheCodebaseRoutinesThatExist) {
    install_qelop_call_hooks(nullptr);
    const QelOpCallHooks& h = qelop_call_hooks();
    EXPECT_NE(h.apply_qelop_chain, nullptr);
    EXPECT_NE(h.qelop_empty_uid_call_method, nullptr);
    EXPECT_NE(h.can_prepare_legacy_pipeline_partial, nullptr);
    EXPECT_NE(h.function_call_with_args, nullptr);
    EXPECT_NE(h.symbolic_call_with_args, nullptr);
    EXPECT_NE(h.qelop_empty_hash_pipeline_partial_method, nullptr);
    // Its engine is not there yet: the op by hash answers as an uninstalled path does.
    EXPECT_EQ(call1(hash(), x()).error(), "not yet implemented");
    // A chain without stages gives its input back.
    auto r = call2(chain(), y(), x());
    ASSERT_TRUE(r.has_value());
    EXPECT_TRUE(same(*r, y()));
}

TEST_F(QelOpCalls, ADeferredCallByUidIsNoChain) {
    install_qelop_call_hooks(nullptr);
    // A symbolic argument makes the routine answer a deferred call expression, not a stage.
    const lt::Any0_ symbolic = lt::Any0_::from(*lt::SymbolicExpression_::new_variable("y"));
    auto r = call3(uid(), x(), symbolic, z());
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error(), "V1 pipeline partial did not produce a QelOpChain");
}

TEST_F(QelOpCalls, TextForms) {
    EXPECT_EQ(repr(uid()), "QelOp('" + kUidText + "')");
    EXPECT_EQ(repr(hash()), "QelOp('" + kHashText + "')");
    EXPECT_EQ(repr(chain()), lt::to_any0(chain()).pretty_print(0, false).first);
}

}  // namespace
