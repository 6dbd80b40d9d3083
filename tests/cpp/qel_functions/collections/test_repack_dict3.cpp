// The repack's refusals: a header or lookup list that does not fit the dict, and every way the
// pair region can break the layout. Nothing is read past the dict's size.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "kit/panic.hpp"
#include "qel_functions/collections/dict_shelf_copies.hpp"
#include "../inspection/validation_test_support.hpp"

using namespace qel::layout_types;
using validation_test::Bytes;
using validation_test::hex;

namespace {

// Four empty slots, no keys, then the pair region; the total size as given or as the bytes add up.
Bytes dict3(std::string_view pairs, int total = -1) {
    const std::size_t n = total >= 0 ? static_cast<std::size_t>(total) : 22 + pairs.size() / 2;
    return hex(fmt::format("5203{:02x}000000000000000000000000000201ffffffff{}", n, pairs));
}

std::string repack_outcome(const Bytes& bytes) {
    // The bytes are copied to a buffer of exactly their size, so a read past them is caught by
    // the sanitizer run.
    auto heap = std::make_unique<std::uint8_t[]>(bytes.size());
    std::memcpy(heap.get(), bytes.data(), bytes.size());
    try {
        qel::qel_functions::collections::repack_dict3(Dict3_::at(heap.get()));
        return "ok";
    } catch (const qel::Panic& p) {
        return p.message();
    }
}

TEST(RepackDict3, RefusesBrokenLayouts) {
    struct Case { Bytes bytes; std::string expected; };
    const Case cases[] = {
        {dict3("1101614f05"), "ok"},
        {hex("52031100000000000000000000000000"), "Dict3 of 17 bytes is shorter than its 18-byte header"},
        {dict3("", 20), "Dict3 lookup list of 2 hash bits and 1-byte slots runs past its size of 20 bytes"},
        {dict3("02"), "Dict3 SpaceU8 block is truncated"},
        {dict3("0201"), "Dict3 SpaceU8 block has invalid size"},
        {dict3("030000"), "Dict3 SpaceU64 block is truncated"},
        {dict3("030800000000000000"), "Dict3 SpaceU64 block has invalid size"},
        {dict3("020500"), "Dict3 SpaceBlock extends beyond the fields region"},
        {dict3("110561"), "Dict3 key extends beyond the fields region"},
        {dict3("1101610e00"), "Dict3 value extends beyond the fields region"},
        {dict3("110161"), "Dict3 value extends beyond the fields region"},
    };
    for (const Case& c : cases) EXPECT_EQ(repack_outcome(c.bytes), c.expected);
}

}  // namespace
