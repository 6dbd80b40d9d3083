#include "qel_functions/bytes/slice_bytes.hpp"

#include <gtest/gtest.h>

#include <climits>

using namespace qel::qel_functions::bytes;
using Bytes = std::vector<std::uint8_t>;

namespace {

Bytes copy(ValueBytes b) { return Bytes(b.begin(), b.end()); }

}  // namespace

TEST(SliceBytes, StartAndEndAreNormalised) {
    const Bytes ab = {'a', 'b'};
    struct Case { std::int64_t start, end; Bytes out; };
    const Case cases[] = {
        {0, 1, {'a'}}, {5, 1, {}}, {-1, 2, {'b'}}, {INT64_MIN, INT64_MAX, ab}, {1, 1, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(copy(slice_bytes(ab, c.start, c.end)), c.out) << c.start << ":" << c.end;

    Bytes long_data(300);
    for (std::size_t i = 0; i < long_data.size(); ++i) long_data[i] = static_cast<std::uint8_t>(i);
    EXPECT_EQ(copy(slice_bytes(long_data, 1, 3)), (Bytes{1, 2}));
    EXPECT_EQ(slice_bytes_encoded(long_data, 1, 3, 1), (Bytes{20, 2, 1, 2}));
    EXPECT_EQ(slice_bytes_encoded(long_data, 5, 2, 1), (Bytes{20, 0}));
    // 256 bytes or more come back long, never medium.
    Bytes whole = slice_bytes_encoded(long_data, 0, 300, 1);
    EXPECT_EQ(whole.size(), 309u);
    EXPECT_EQ(whole[0], 22);
}

// Start, stop and step as the interpreter's slice normalisation gives them.
TEST(SliceBytes, StepsWalkBytesAsPythonSlicesDo) {
    const Bytes ab = {'a', 'b'};
    EXPECT_EQ(slice_bytes_stepped(ab, 1, -1, -1), (Bytes{'b', 'a'}));  // [::-1]
    EXPECT_EQ(slice_bytes_stepped(ab, 0, 2, 2), (Bytes{'a'}));         // [::2]
    EXPECT_EQ(slice_bytes_stepped(ab, 2, 1, 1), (Bytes{}));            // [5:1]
    EXPECT_EQ(slice_bytes_stepped(Bytes{}, -1, -1, -1), (Bytes{}));
    EXPECT_EQ(slice_bytes_encoded(Bytes{1, 2, 3, 4, 5}, 4, -1, -2), (Bytes{20, 3, 5, 3, 1}));
    EXPECT_EQ(slice_bytes_encoded(Bytes(600, 1), 0, 600, 2)[0], 22);
}
