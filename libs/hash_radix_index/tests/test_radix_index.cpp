#include <gtest/gtest.h>

#include <vector>

#include "hash_radix_index/radix_index.hpp"

using qel::hash_radix_index::RadixIndex;
using Index = RadixIndex<int, 10, 12>;
using Key = Index::Key;

namespace {

// A key whose first two bytes are given and whose last byte tells keys of one bucket apart.
Key key(std::uint8_t b0, std::uint8_t b1, std::uint8_t last) {
    Key k{};
    k[0] = b0;
    k[1] = b1;
    k[9] = last;
    return k;
}

std::vector<std::pair<Key, int>> bucket_of_keys(std::uint8_t b0, std::uint8_t b1, int n) {
    std::vector<std::pair<Key, int>> pairs;
    // Every other last byte, so that there are absent keys between the stored ones.
    for (int i = n - 1; i >= 0; --i) pairs.emplace_back(key(b0, b1, static_cast<std::uint8_t>(10 + 2 * i)), 100 + i);
    return pairs;
}

}  // namespace

TEST(RadixIndex, EmptyIndexIsPresentAndFindsNothing) {
    auto index = Index::try_from_iter(std::vector<std::pair<Key, int>>{});
    ASSERT_TRUE(index);
    EXPECT_EQ(index->size(), 0u);
    EXPECT_EQ(index->offsets().size(), 4097u);
    for (auto o : index->offsets()) EXPECT_EQ(o, 0u);
    EXPECT_EQ(index->get(key(0, 0, 0)), nullptr);
}

// Buckets of 1 to 8 keys are scanned, 9 and more are halved: every stored key is found and an
// absent key is not, whether it sorts before, between or after the bucket's keys.
TEST(RadixIndex, EveryBucketSizeFindsExactlyItsKeys) {
    for (int n : {1, 2, 8, 9, 10, 17, 64}) {
        SCOPED_TRACE(n);
        auto pairs = bucket_of_keys(0x12, 0x30, n);
        auto other = bucket_of_keys(0x12, 0x40, 3);  // the neighbouring bucket 0x124
        pairs.insert(pairs.end(), other.begin(), other.end());
        auto index = Index::try_from_iter(pairs);
        ASSERT_TRUE(index);
        EXPECT_EQ(index->offsets()[0x123 + 1] - index->offsets()[0x123], static_cast<std::uint32_t>(n));
        for (int i = 0; i < n; ++i) {
            const int* v = index->get(key(0x12, 0x30, static_cast<std::uint8_t>(10 + 2 * i)));
            ASSERT_NE(v, nullptr);
            EXPECT_EQ(*v, 100 + i);
        }
        EXPECT_EQ(index->get(key(0x12, 0x30, 9)), nullptr);                              // before the first
        EXPECT_EQ(index->get(key(0x12, 0x30, 11)), nullptr);                             // between two
        EXPECT_EQ(index->get(key(0x12, 0x30, static_cast<std::uint8_t>(10 + 2 * n))), nullptr);  // after the last
        EXPECT_EQ(index->get(key(0x12, 0x35, 10)), nullptr);  // same bucket, other middle bits
        EXPECT_EQ(index->get(key(0x55, 0x30, 10)), nullptr);  // an empty bucket
    }
}

TEST(RadixIndex, BucketsAreTheLeadingTwelveBits) {
    EXPECT_EQ(Index::bucket_of(key(0x00, 0x0F, 0)), 0u);
    EXPECT_EQ(Index::bucket_of(key(0x12, 0x3F, 0)), 0x123u);
    EXPECT_EQ(Index::bucket_of(key(0xFF, 0xF0, 0)), 4095u);
    EXPECT_EQ(Index::bucket_of(key(0xFF, 0xFF, 0)), 4095u);

    auto index = Index::try_from_iter(std::vector<std::pair<Key, int>>{
        {key(0xFF, 0xF0, 1), 1}, {key(0xFF, 0xFF, 2), 2}, {key(0x00, 0x00, 3), 3}});
    ASSERT_TRUE(index);
    EXPECT_EQ(index->offsets()[4095], 1u);
    EXPECT_EQ(index->offsets()[4096], 3u);
    EXPECT_EQ(*index->get(key(0xFF, 0xF0, 1)), 1);
    EXPECT_EQ(*index->get(key(0xFF, 0xFF, 2)), 2);
    // Keys lie sorted whatever order they came in.
    EXPECT_EQ(index->key_at(0), key(0x00, 0x00, 3));
    EXPECT_EQ(index->value_at(2), 2);
}

TEST(RadixIndex, EqualKeysLeaveTheIndexAbsent) {
    EXPECT_FALSE(Index::try_from_iter(std::vector<std::pair<Key, int>>{
        {key(1, 2, 3), 1}, {key(9, 9, 9), 2}, {key(1, 2, 3), 3}}));
}
