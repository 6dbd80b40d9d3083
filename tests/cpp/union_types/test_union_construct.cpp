#include <gtest/gtest.h>

#include "../test_values.hpp"
#include "union_types/union_construct.hpp"
#include "various/memory/builders.hpp"

using namespace test_values;
namespace ut = qel::union_types;
namespace mem = qel::various::memory;
using qel::layout_types::to_any0;

TEST(UnionConstruct, OnlyStreamIsCalledFromEvaluatedCode) {
    Pool v;
    const auto as_union = [](const qel::layout_types::Type_& t) { return *to_any0(t).as<qel::layout_types::UnionType_>(); };
    const auto array = [&](std::initializer_list<Bytes> e) { return *v(array1(e)).narrow<qel::layout_types::Array_>(); };
    const auto no_kwargs = *v(dict1({})).narrow<qel::layout_types::Dict_>();
    const std::string uid(20, 'a');

    auto with_prefix = ut::construct(as_union(ut::Stream()), array({str_short("🍃-" + uid)}), no_kwargs);
    auto bare = ut::construct(as_union(ut::Stream()), array({str_short(uid)}), no_kwargs);
    ASSERT_TRUE(with_prefix) << with_prefix.error();
    ASSERT_TRUE(bare) << bare.error();
    EXPECT_EQ(with_prefix->repr(), bare->repr());

    struct Failure {
        qel::layout_types::UnionType_ type;
        qel::layout_types::Array_ args;
        qel::layout_types::Dict_ kwargs;
        std::string message;
    };
    const Failure failures[] = {
        {as_union(ut::Int()), array({i8(1)}), no_kwargs, "call_operator does not yet support constructor Int"},
        {as_union(ut::Stream()), array({str_short(uid)}), *v(dict1({str_short("a"), i8(1)})).narrow<qel::layout_types::Dict_>(),
         "Stream constructor does not accept keyword arguments"},
        {as_union(ut::Stream()), array({}), no_kwargs, "Stream constructor requires exactly one UID argument, got 0"},
        {as_union(ut::Stream()), array({i8(1)}), no_kwargs, "Stream constructor requires a String UID argument"},
    };
    for (const auto& f : failures) {
        auto r = ut::construct(f.type, f.args, f.kwargs);
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error(), f.message);
    }
    EXPECT_FALSE(ut::construct(as_union(ut::Stream()), array({str_short("nope")}), no_kwargs));
}
