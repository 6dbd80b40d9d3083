#include <gtest/gtest.h>

#include <random>

#include "qel_functions/string_deltas/string_deltas.hpp"

using namespace qel::qel_functions::string_deltas;

TEST(StringDeltas, EncodedSizeIsTheWrittenSize) {
    // The line diff compares encodings by this size; it must match what is written, across the
    // container header boundaries (255 payload bytes) and the short and long byte forms.
    std::mt19937 rng(3);
    for (std::size_t n : {0, 1, 200, 247, 248, 255, 256, 300, 70000}) {
        for (int count = 1; count < 12; ++count) {
            std::vector<DeltaOp> ops;
            for (int i = 0; i < count; ++i) {
                switch (rng() % 3) {
                case 0: ops.push_back(Retain{rng() % 1000}); break;
                case 1: ops.push_back(Delete{rng() % 1000}); break;
                default: ops.push_back(Insert{std::vector<std::uint8_t>(i == 0 ? n : rng() % 20, 'x')});
                }
            }
            EXPECT_EQ(encoded_diff_delta_size(ops), qel::layout_types::to_any0(build_diff_delta(ops)).to_bytes().size()) << n << " " << count;
        }
    }
}
