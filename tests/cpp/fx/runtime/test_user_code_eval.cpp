#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <thread>

#include "../../test_values.hpp"
#include "fx/runtime/async_runtime.hpp"
#include "fx/runtime/user_code_eval.hpp"
#include "fx/type_store_manager/entity_type_encoding.hpp"
#include "layout_types/any0.hpp"

using namespace qel::fx::runtime;
using namespace test_values;

namespace {

Bytes uid_op(std::uint8_t seed) {
    Bytes b{24};
    for (int i = 0; i < 22; ++i) b.push_back(static_cast<std::uint8_t>(seed + i));
    return b;
}
FunctionDefinitionUid uid_of(std::uint8_t seed) {
    FunctionDefinitionUid u;
    for (int i = 0; i < 22; ++i) u[i] = static_cast<std::uint8_t>(seed + i);
    return u;
}
Bytes method_snapshot(std::uint8_t seed) {
    Bytes b{34, 1, 2, 3, 4, 5};
    for (int i = 0; i < 22; ++i) b.push_back(static_cast<std::uint8_t>(seed * 3 + i));
    return b;
}
Bytes chain(std::initializer_list<Bytes> terms) { return with_u64_len(25, cat(terms)); }
Bytes term(std::uint8_t seed) { return array1({nil(), uid_op(seed)}); }

EvalRisk classify_bytes(const Bytes& b) {
    return classify_qelop(qel::layout_types::qel_value_from_pointer_no_copy(b.data()));
}

// Function 10 has one compiled method; 20 one compiled and one Python-only; 30 no methods.
class UserCodeStoresFixture : public ::testing::Test {
protected:
    void SetUp() override {
        const std::set<Bytes> registered = {method_snapshot(1), method_snapshot(2)};
        install_user_code_stores(UserCodeStores{
            [](const EntitySnapshotBytes& s) -> std::optional<std::vector<std::uint8_t>> {
                auto token = qel::fx::type_store_manager::get_or_generate_encoding("FunctionDefinition").value();
                if (std::memcmp(s.data() + 1, token.data(), 5) != 0) return std::nullopt;
                auto m = [](std::uint8_t seed) { return dict1({str_short("method"), method_snapshot(seed)}); };
                switch (s[6]) {
                case 10: return array1({m(1)});
                case 20: return array1({m(2), m(9)});
                case 30: return array1({});
                default: return std::nullopt;
                }
            },
            [registered](const EntitySnapshotBytes& s) { return registered.contains(Bytes(s.begin(), s.end())); }});
    }
    void TearDown() override { install_user_code_stores({}); }
};

}  // namespace

TEST_F(UserCodeStoresFixture, OpsAndChains) {
    EXPECT_EQ(classify_bytes(chain({})), EvalRisk::CompiledOnly);
    EXPECT_EQ(classify_bytes(chain({term(10)})), EvalRisk::CompiledOnly);
    EXPECT_EQ(classify_bytes(chain({term(10), term(20)})), EvalRisk::NeedsInterpreter);
    EXPECT_EQ(classify_bytes(chain({array1({i32(1), uid_op(10)})})), EvalRisk::NeedsInterpreter);  // element 0 not nil
    EXPECT_EQ(classify_bytes(chain({str_short("x")})), EvalRisk::NeedsInterpreter);
    EXPECT_EQ(classify_bytes(uid_op(10)), EvalRisk::CompiledOnly);
    EXPECT_EQ(classify_bytes(i32(5)), EvalRisk::NeedsInterpreter);  // not an op at all
}

TEST_F(UserCodeStoresFixture, FunctionDefinitions) {
    EXPECT_EQ(classify_function_definition_uid(uid_of(10)), EvalRisk::CompiledOnly);
    EXPECT_EQ(classify_function_definition_uid(uid_of(20)), EvalRisk::NeedsInterpreter);  // one Python-only method
    EXPECT_EQ(classify_function_definition_uid(uid_of(30)), EvalRisk::NeedsInterpreter);  // no methods
    EXPECT_EQ(classify_function_definition_uid(uid_of(40)), EvalRisk::NeedsInterpreter);  // not in the store
}

TEST_F(UserCodeStoresFixture, ActorDispatchDefinitions) {
    EXPECT_EQ(classify_actor_dispatch_bytes({}), EvalRisk::NeedsInterpreter);
    EXPECT_EQ(classify_actor_dispatch_bytes(dict1({})), EvalRisk::CompiledOnly);
    EXPECT_EQ(classify_actor_dispatch_bytes(uid_op(10)), EvalRisk::CompiledOnly);
    EXPECT_EQ(classify_actor_dispatch_bytes(dict1({array1({str_short("msg"), uid_op(10)}), uid_op(10)})),
              EvalRisk::CompiledOnly);
    EXPECT_EQ(classify_actor_dispatch_bytes(dict1({array1({str_short("msg"), uid_op(20)}), uid_op(10)})),
              EvalRisk::NeedsInterpreter);
    EXPECT_EQ(classify_actor_dispatch_bytes(dict1({array1({i32(1), i32(2), i32(3)}), uid_op(10)})),
              EvalRisk::NeedsInterpreter);  // a key of three elements
    EXPECT_EQ(classify_actor_dispatch_bytes(dict1({array1({i32(1), i32(2)}), i32(3)})),
              EvalRisk::NeedsInterpreter);  // a value that is not an op
    EXPECT_EQ(classify_actor_dispatch_bytes(str_short("x")), EvalRisk::NeedsInterpreter);
}

TEST(UserCodeEval, WithoutInstalledStoresAnUnknownFunctionNeedsTheInterpreter) {
    EXPECT_EQ(classify_function_definition_uid(uid_of(10)), EvalRisk::NeedsInterpreter);
    EXPECT_EQ(classify_bytes(chain({})), EvalRisk::CompiledOnly);  // names no function
}

TEST(UserCodeEval, CompiledOnlyRunsOnTheCallerWithoutTheScheduler) {
    const auto before = kind_counters("test_eval_compiled");
    const auto caller = std::this_thread::get_id();
    std::thread::id ran_on;
    auto out = run_async_blocking(eval_with_risk_or_schedule<int>(
        EvalJobSpec{"direct", std::nullopt, "test_eval_compiled", std::nullopt}, EvalRisk::CompiledOnly, [&] {
            ran_on = std::this_thread::get_id();
            return 4;
        }));
    EXPECT_EQ(out.value(), 4);
    EXPECT_EQ(ran_on, caller);
    EXPECT_EQ(kind_counters("test_eval_compiled"), before);

    auto scheduled = run_async_blocking(eval_with_risk_or_schedule<int>(
        EvalJobSpec{"queued", std::nullopt, "test_eval_scheduled", std::nullopt}, EvalRisk::NeedsInterpreter, [&] {
            ran_on = std::this_thread::get_id();
            return 5;
        }));
    EXPECT_EQ(scheduled.value(), 5);
    EXPECT_NE(ran_on, caller);
    EXPECT_EQ(kind_counters("test_eval_scheduled").completed(), 1u);
}

// Without installed stores the classifiers read the codebase manager's own: a compiled function
// whose methods are all registered runs on the calling thread.
TEST(UserCodeStoresDefault, CompiledFunctionsAreCompiledOnly) {
    install_user_code_stores({});
    FunctionDefinitionUid cross_product{0x66, 0x2d, 0x3a, 0xe0, 0xbd, 0x14, 0x35, 0xed, 0xd3, 0xbb, 0x54,
                                        0x76, 0x65, 0x76, 0x57, 0x56, 0x75, 0x43, 0x67, 0x65, 0x76, 0x71};
    EXPECT_EQ(classify_function_definition_uid(cross_product), EvalRisk::CompiledOnly);
    cross_product[21] ^= 1;
    EXPECT_EQ(classify_function_definition_uid(cross_product), EvalRisk::NeedsInterpreter);
}
