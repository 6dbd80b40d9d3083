#include "layout_types/pipeline_values.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fx/codebase_manager/pipeline_values.hpp"
#include "various/memory/builders.hpp"

using namespace qel::layout_types;
namespace mem = qel::various::memory;
namespace cm = qel::fx::codebase_manager;

namespace {

QelOpEmptyUID_ op() { return *qelop_empty_uid_new("🧊-3a551f2bea454c287346-547665765756754367657671"); }
Array_ args_of(std::size_t n) {
    mem::ArrayMut_ b = mem::ArrayMut(mem::Shelf::Default);
    for (std::size_t i = 0; i < n; ++i) b = std::move(b).append(std::int32_t(i));
    return std::move(b).freeze();
}
Dict_ no_kwargs() { return mem::DictMut(mem::Shelf::Default).freeze(); }

// A deferred call is written in the short array form while it fits, then in the long one, and
// reads back as the same call either way.
TEST(PipelineValues, DeferredCallEncodesInTheShortOrLongFormAndDecodesBack) {
    for (auto [count, header] : std::vector<std::pair<std::size_t, std::uint8_t>>{{2, 40}, {60, 41}}) {
        const QelOpChainTerm term{QelOpChainTermKind::DeferredUid, Any0_::from(op()), args_of(count), no_kwargs()};
        const Any0_ encoded = term.encode();
        EXPECT_EQ(encoded.to_bytes()[0], header) << count;
        auto decoded = QelOpChainTerm::decode(encoded);
        ASSERT_TRUE(decoded) << decoded.error();
        EXPECT_EQ(decoded->kind, QelOpChainTermKind::DeferredUid);
        EXPECT_EQ(decoded->args->length(), count);
        const Any0_ terms[] = {encoded};
        EXPECT_TRUE(validate_for_pipeline(qelop_chain_new(terms)));
    }
}

TEST(PipelineValues, WritersConcatenateTermsAndKeepTheInitialValue) {
    const Any0_ call = QelOpChainTerm{QelOpChainTermKind::DeferredUid, Any0_::from(op()), args_of(1), no_kwargs()}.encode();
    const Any0_ one[] = {call};
    const QelOpChain_ a = qelop_chain_new(one);
    const QelOpChain_ ab = cm::combine_qelopchain_qelopchain(a, a);
    EXPECT_EQ(qelop_chain_terms(ab).size(), 2u);
    EXPECT_EQ(ab.size(), 9 + 2 * (a.size() - 9));

    const Any0_ five = Any0_::from(Int32_{{10, 5, 0, 0, 0}});
    const LazyValue_ lazy = cm::combine_qelval_qelopchain(five, a);
    auto longer = cm::combine_lazyval_qelopchain(lazy, a);
    ASSERT_TRUE(longer);
    auto parts = lazy_value_parts(*longer);
    ASSERT_TRUE(parts);
    EXPECT_EQ(parts->first.to_bytes()[1], 5);
    EXPECT_EQ(qelop_chain_terms(parts->second).size(), 2u);
    EXPECT_EQ(lazy_value_pretty_print(lazy, 0, false).first, "5 | " + qelop_chain_pretty_print(a, 0, false).first);

    // A lazy value of another shape is refused, not read past.
    const Any0_ lone[] = {five};
    EXPECT_FALSE(cm::combine_lazyval_qelopchain(lazy_value_new(lone), a));
}

TEST(PipelineValues, EmptyChainAppliesAsTheIdentity) {
    const QelOpChain_ empty = qelop_chain_new({});
    EXPECT_TRUE(validate_for_pipeline(empty));
    EXPECT_FALSE(qelop_chain_nth(empty, 0));
    const Any0_ five = Any0_::from(Int32_{{10, 5, 0, 0, 0}});
    auto r = cm::apply_qelop_chain(empty, five);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->to_bytes()[1], 5);
}

}  // namespace
