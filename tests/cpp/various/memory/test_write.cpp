#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "kit/panic.hpp"
#include "various/memory/write.hpp"
#include "../../test_values.hpp"

using namespace qel::various::memory;
using qel::layout_types::HeaderCode;
using qel::layout_types::HeaderCode2;

namespace {

using test_values::panic_text;

std::vector<std::uint8_t> written(const BufferControl& c) {
    auto* p = reinterpret_cast<const std::uint8_t*>(c.start);
    return {p, p + (c.current - c.start)};
}

}  // namespace

// Each raw kind puts down exactly its bytes, zero bytes included, over a dirty buffer.
TEST(WriteRaw, BytesOfEachKind) {
    using Bytes = std::vector<std::uint8_t>;
    struct Case {
        const char* what;
        std::function<BufferControl(BufferControl)> write;
        Bytes bytes;
    };
    std::vector<std::uint8_t> spacer256(256, 0);
    spacer256[0] = 3;
    spacer256[1] = 0;
    spacer256[2] = 1;  // 256 as u64 little-endian
    std::vector<std::uint8_t> edge2(16, 0);
    edge2[0] = 101;
    edge2[1] = 2;
    std::vector<std::uint8_t> edge_long(22, 0);
    edge_long[0] = 102;
    edge_long[1] = 1;
    const Case cases[] = {
        {"u8", [](auto c) { return write_raw(c, std::uint8_t{0xfe}); }, {0xfe}},
        {"u16", [](auto c) { return write_raw(c, std::uint16_t{0x0102}); }, {0x02, 0x01}},
        {"i32", [](auto c) { return write_raw(c, std::int32_t{-2}); }, {0xfe, 0xff, 0xff, 0xff}},
        {"u64", [](auto c) { return write_raw(c, std::uint64_t{0x0807060504030201}); }, {1, 2, 3, 4, 5, 6, 7, 8}},
        {"HeaderCode", [](auto c) { return write_raw(c, HeaderCode::Nil); }, {7}},
        {"HeaderCode2", [](auto c) { return write_raw(c, HeaderCode2::Array3); }, {42, 16}},
        {"text", [](auto c) { return write_raw(c, std::string_view("ab")); }, {'a', 'b'}},
        {"owned text", [](auto c) { return write_raw(c, std::string("xyz")); }, {'x', 'y', 'z'}},
        {"empty slice", [](auto c) { return write_raw(c, std::span<const std::uint8_t>()); }, {}},
        {"fixed value", [](auto c) { return write_raw(c, ParametrizedFixedValue{3}); }, {0xff, 0xff, 0xff}},
        {"space 0", [](auto c) { return write_raw(c, ParametrizedSpaceBlock{0}); }, {}},
        {"space 1", [](auto c) { return write_raw(c, ParametrizedSpaceBlock{1}); }, {1}},
        {"space 2", [](auto c) { return write_raw(c, ParametrizedSpaceBlock{2}); }, {2, 2}},
        {"space 5", [](auto c) { return write_raw(c, ParametrizedSpaceBlock{5}); }, {2, 5, 0, 0, 0}},
        {"space 256", [](auto c) { return write_raw(c, ParametrizedSpaceBlock{256}); }, spacer256},
        {"edge list", [](auto c) { return write_raw(c, ParametrizedI32EdgeList{2}); }, edge2},
        {"long edge list", [](auto c) { return write_raw(c, ParametrizedI32EdgeListLong{1}); }, edge_long},
    };
    for (const auto& k : cases) {
        std::vector<std::uint8_t> buf(300, 0xEE);
        BufferControl c = get_buffer_control(std::span<std::uint8_t>(buf));
        c = k.write(c);
        EXPECT_EQ(written(c), k.bytes) << k.what;
        EXPECT_EQ(buf[k.bytes.size()], 0xEE) << k.what << ": wrote past its bytes";
    }
    std::vector<std::uint8_t> buf(300, 0xEE);
    auto c = write_raw(get_buffer_control(std::span<std::uint8_t>(buf)), ParametrizedSpaceBlock{255});
    EXPECT_EQ(c.current - c.start, 255u);
    EXPECT_EQ(buf[0], 2);
    EXPECT_EQ(buf[1], 255);
    EXPECT_EQ(buf[254], 0);
}

TEST(WriteRaw, GrowthRule) {
    // One byte with no room left grows once before the first attempt.
    std::vector<std::uint8_t> v;
    BufferControl c = get_buffer_control(v);
    c.current = c.end;
    c = write_raw(c, std::uint8_t{9});
    EXPECT_EQ(c.end - c.qel_value_start_ptr, 224u);
    EXPECT_EQ(c.current - c.qel_value_start_ptr, 33u);
    EXPECT_EQ(v.size(), 224u);
    EXPECT_EQ(v[32], 9);

    // Zero bytes: with room nothing changes; without room it still grows once.
    BufferControl same = write_raw(c, std::span<const std::uint8_t>());
    EXPECT_EQ(same.end, c.end);
    EXPECT_EQ(same.current, c.current);
    c.current = c.end;
    c = write_raw(c, std::span<const std::uint8_t>());
    EXPECT_EQ(c.end - c.qel_value_start_ptr, 3 * 224 + 128u);

    // A fixed range grows never: writes fit until the first that does not.
    std::uint8_t fixed[4];
    BufferControl f = get_buffer_control(std::span<std::uint8_t>(fixed));
    f = write_raw(f, std::uint16_t{1});
    f = write_raw(f, std::uint16_t{2});
    EXPECT_EQ(panic_text([&] { write_raw(f, std::uint8_t{3}); }),
              "not implemented: resize is not implemented for LocalBuffer");
    finalize_allocation(f);  // nothing to give back
}

TEST(WriteRaw, VectorCursorGrowsAndFinishes) {
    std::vector<std::uint8_t> v = {1, 2, 3};
    BufferControl c = get_buffer_control(v);
    EXPECT_EQ(v.size(), 32u);
    EXPECT_TRUE(std::all_of(v.begin(), v.end(), [](auto b) { return b == 0; }));
    EXPECT_GE(v.capacity(), 32u);

    std::vector<std::uint8_t> payload(40);
    for (std::size_t i = 0; i < payload.size(); ++i) payload[i] = static_cast<std::uint8_t>(i + 1);
    const auto before = reinterpret_cast<std::uint64_t>(v.data());
    c = write_raw(c, std::span<const std::uint8_t>(payload));
    EXPECT_EQ(c.total_data_shift, static_cast<DataShift>(reinterpret_cast<std::uint64_t>(v.data()) - before));
    EXPECT_EQ(c.qel_value_start_ptr, reinterpret_cast<std::uint64_t>(v.data()));
    EXPECT_EQ(c.end - c.qel_value_start_ptr, 224u);
    EXPECT_EQ(AllocatorRef(VecBuffer{&v}).debug_text(), "VecBuffer(len=224)");

    finalize_allocation(c);
    EXPECT_EQ(v, payload);
}

TEST(WriteWithStrategy, CopiesAndReports) {
    const std::uint8_t value[] = {8, 1};  // a Bool
    auto source = [&] { return std::pair{static_cast<const std::uint8_t*>(value), std::size_t{2}}; };

    std::uint8_t buf[8] = {};
    BufferControl c = get_buffer_control(std::span<std::uint8_t>(buf));
    WriteResult r = write_with_strategy(c, source, "⚠️ OVERLAP: type=qel::layout_types::bool::Bool_");
    EXPECT_EQ(r.amount_written, 2u);
    EXPECT_EQ(r.data_shift, 0);
    EXPECT_EQ(r.new_end, c.end);
    EXPECT_EQ(buf[0], 8);
    EXPECT_EQ(buf[1], 1);
    EXPECT_EQ(c.current, reinterpret_cast<std::uint64_t>(buf));  // the caller applies the report

    // Without room it grows, and the report carries the move.
    std::vector<std::uint8_t> big(100, 0x5A);
    std::vector<std::uint8_t> v;
    BufferControl vc = get_buffer_control(v);
    const auto vstart = reinterpret_cast<std::uint64_t>(v.data());
    r = write_with_strategy(
        vc, [&] { return std::pair{static_cast<const std::uint8_t*>(big.data()), big.size()}; }, "x");
    EXPECT_EQ(r.amount_written, 100u);
    EXPECT_EQ(r.data_shift, static_cast<DataShift>(reinterpret_cast<std::uint64_t>(v.data()) - vstart));
    EXPECT_EQ(r.new_end, reinterpret_cast<std::uint64_t>(v.data()) + 224);
    EXPECT_EQ(v[99], 0x5A);
}

TEST(WriteWithStrategy, OverlapWarnsAndKeepsTheBytes) {
    std::uint8_t buf[4] = {8, 0, 0, 0};
    BufferControl c = get_buffer_control(std::span<std::uint8_t>(buf));
    testing::internal::CaptureStderr();
    WriteResult r = write_with_strategy(
        c, [&] { return std::pair{static_cast<const std::uint8_t*>(buf), std::size_t{2}}; },
        "⚠️⚠️ OVERLAP: type=Any0_");
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(r.amount_written, 2u);
    EXPECT_EQ(buf[0], 8);
    char expected[128];
    std::snprintf(expected, sizeof expected, "⚠️⚠️ OVERLAP: type=Any0_ src=%p dst=%p len=2\n", (void*)buf, (void*)buf);
    EXPECT_EQ(err, expected);
}

TEST(BufferControl, DebugText) {
    BufferControl c{10, 50, 20, 5, -3, AllocatorRef(LocalBuffer{})};
    EXPECT_EQ(c.debug_text(),
              "BufferControl { \n"
              "            start: 10, \n"
              "            end: 50, \n"
              "            current: 20,\n"
              "            qel_value_start_ptr: 5,\n"
              "            total_data_shift: -3,\n"
              "        }");
    EXPECT_EQ(determine_new_buffer_size(32), 224u);
}
