#include "layout_types/any1.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "kit/panic.hpp"
#include "various/memory/builders.hpp"
#include "../test_values.hpp"

using namespace qel::layout_types;
using namespace qel::various::memory;
using Bytes = std::vector<std::uint8_t>;

namespace {

using test_values::panic_text;

// A handle of the variant whose 28 bytes are all distinct, so any byte lost or moved shows.
Any0_ patterned(std::uint8_t variant) {
    Any0_ a;
    a.variant_number = variant;
    for (std::size_t i = 0; i < a.handle.size(); ++i) a.handle[i] = static_cast<std::uint8_t>(variant * 31 + i);
    return a;
}

bool same_bytes(const Any0_& a, const Any0_& b) { return std::memcmp(&a, &b, sizeof(Any0_)) == 0; }

Any0_ at(const Bytes& b) { return qel_value_from_pointer_no_copy(b.data()); }

// The value written alone into a borrowed vector.
Bytes encode(const Any1_& x) {
    std::vector<std::uint8_t> buf;
    BufferControl bc = get_buffer_control(buf);
    WriteResult r = write_to_buf(x, bc);
    const auto* p = reinterpret_cast<const std::uint8_t*>(bc.current + r.data_shift);
    return Bytes(p, p + r.amount_written);
}

}  // namespace

TEST(Any1, EveryLayoutRoundTrips) {
    std::set<std::pair<int, int>> seen;
    for (std::size_t v = 0; v < kLayoutCount; ++v) {
        const Any0_ a = patterned(static_cast<std::uint8_t>(v));
        const Any1_ k = to_Any1(a);
        EXPECT_TRUE(same_bytes(to_Any0(k), a)) << kLayouts[v].name;
        EXPECT_EQ(to_Any1(to_Any0(k)), k) << kLayouts[v].name;
        EXPECT_EQ(k.layout(), a.variant()) << kLayouts[v].name;
        EXPECT_EQ(k.handle, a.handle) << kLayouts[v].name;
        // No two layouts share a (kind, member) pair.
        EXPECT_TRUE(seen.insert({static_cast<int>(k.kind), k.member}).second) << kLayouts[v].name;
    }
    EXPECT_EQ(seen.size(), 158u);
    EXPECT_EQ(kKindCount, 64u);
}

TEST(Any1, KindsAndMemberNumbers) {
    struct Case { Any0Variant layout; Any1Variant kind; std::optional<std::uint8_t> member; std::string_view name; };
    const Case cases[] = {
        {Any0Variant::FType, Any1Variant::Type, 9, "Type"},
        {Any0Variant::FXType, Any1Variant::Type, 47, "Type"},
        {Any0Variant::PlusRelationTripleType, Any1Variant::Type, 0, "Type"},
        {Any0Variant::RefinedArray, Any1Variant::Type, 48, "Type"},
        {Any0Variant::FsType, Any1Variant::FsType, std::nullopt, "FsType"},
        {Any0Variant::FXSymbolType, Any1Variant::FXSymbolType, std::nullopt, "FXSymbolType"},
        {Any0Variant::Int64, Any1Variant::Int, 3, "Int"},
        {Any0Variant::Int128, Any1Variant::Int, 6, "Int"},
        {Any0Variant::EntitySnapshot, Any1Variant::Entity, 6, "Entity"},
        {Any0Variant::EntityHashedPartialFields, Any1Variant::Entity, 9, "Entity"},
        {Any0Variant::Nil, Any1Variant::Nil, std::nullopt, "Nil"},
        {Any0Variant::SignalReified, Any1Variant::Signal, std::nullopt, "Signal"},
        {Any0Variant::StreamNamed, Any1Variant::Stream, 0, "Stream"},
        {Any0Variant::WavSound, Any1Variant::Sound, 3, "Sound"},
        {Any0Variant::Dict3, Any1Variant::Dict, 2, "Dict"},
        {Any0Variant::QelOpSymbolic, Any1Variant::QelOp, 6, "QelOp"},
        {Any0Variant::MultiIndexTable, Any1Variant::MultiIndexTable, std::nullopt, "MultiIndexTable"},
    };
    for (const auto& c : cases) {
        const Any1_ k = to_Any1(patterned(static_cast<std::uint8_t>(c.layout)));
        EXPECT_EQ(k.variant(), c.kind) << c.name;
        EXPECT_EQ(k.member_number(), c.member) << kLayouts[static_cast<int>(c.layout)].name;
        EXPECT_EQ(k.name(), c.name);
    }
    // Variant numbers are positions in the kind table.
    EXPECT_EQ(static_cast<int>(Any1Variant::Sound), 0);
    EXPECT_EQ(static_cast<int>(Any1Variant::FsType), 25);
    EXPECT_EQ(static_cast<int>(Any1Variant::Array), 49);
    EXPECT_EQ(static_cast<int>(Any1Variant::Signal), 63);
}

TEST(Any1, InlineEntityKeepsItsBytesAndHandlesComeBack) {
    Bytes snapshot(28);
    snapshot[0] = 34;
    for (std::size_t i = 1; i < 28; ++i) snapshot[i] = static_cast<std::uint8_t>(i);
    const Any1_ e = to_Any1(at(snapshot));
    ASSERT_EQ(e.variant(), Any1Variant::Entity);
    EXPECT_EQ(Bytes(e.handle.begin(), e.handle.end()), snapshot);

    auto entity = e.as<Entity_>();
    ASSERT_TRUE(entity);
    EXPECT_EQ(entity->which(), EntityMember::EntitySnapshot);
    EXPECT_FALSE(e.as<Int_>());
    EXPECT_TRUE(e.as<EntitySnapshot_>());
    EXPECT_FALSE(e.as<EntityUid_>());
    EXPECT_EQ(to_Any1(*entity), e);

    const Bytes int64 = {11, 1, 2, 3, 4, 5, 6, 7, 8};
    const Any1_ i = to_Any1(*at(int64).as<Int64_>());
    EXPECT_EQ(i.variant(), Any1Variant::Int);
    EXPECT_EQ(i.as<Int_>()->which(), IntMember::Int64);
}

TEST(Any1, WritesTheWholeEncoding) {
    // A Dict3 carries its total size as the u64 at offset 2.
    Bytes dict3(40, 0);
    dict3[0] = 82;
    dict3[1] = 3;
    dict3[2] = 40;
    for (std::size_t i = 18; i < 40; ++i) dict3[i] = static_cast<std::uint8_t>(i);
    Bytes padded = dict3;
    padded.resize(64, 0xEE);  // bytes after the value are not written
    EXPECT_EQ(encode(to_Any1(at(padded))), dict3);

    // An inline empty-UID callable is written from inside the handle.
    Bytes empty_uid(23);
    empty_uid[0] = 24;
    for (std::size_t i = 1; i < 23; ++i) empty_uid[i] = static_cast<std::uint8_t>(0x40 + i);
    const Any1_ op = to_Any1(at(empty_uid));
    ASSERT_EQ(op.variant(), Any1Variant::QelOp);
    EXPECT_EQ(encode(op), empty_uid);

    // A medium string is its 3 header bytes plus its length.
    Bytes medium = {18, 0xFF, 0xFF};
    medium.resize(65538, 'x');
    EXPECT_EQ(encode(to_Any1(at(medium))).size(), 65538u);

    const Bytes nil = {7, 0};
    EXPECT_EQ(encode(to_Any1(at(nil))), nil);
}

TEST(Any1, LayoutsWithoutASizeAreNotWritten) {
    const Bytes combined = {78, 1, 0, 0};
    const Bytes implicit = {73, 0, 0};
    for (const Bytes* b : {&combined, &implicit}) {
        const Any1_ k = to_Any1(at(*b));
        std::vector<std::uint8_t> buf;
        BufferControl bc = get_buffer_control(buf);
        const BufferControl before = bc;
        EXPECT_EQ(panic_text([&] { write_to_buf(k, bc); }), "not yet implemented");
        EXPECT_EQ(buf, Bytes(32, 0));
        EXPECT_EQ(bc.current, before.current);
    }
    EXPECT_EQ(to_Any1(at(implicit)).variant(), Any1Variant::Type);
}

TEST(Any1, DebugFormWrapsThePayload) {
    // A stand-in for the value printer: "<Layout>(<handle form>)".
    auto printer = [](const Any0_& a) { return std::string(a.layout().name) + "(h" + std::to_string(a.handle[0]) + ")"; };
    const Bytes nil = {7, 0};
    const Bytes int64 = {11, 5, 0, 0, 0, 0, 0, 0, 0};
    const Bytes text = {17, 2, 'h', 'i'};
    Bytes empty_uid(23, 0);
    empty_uid[0] = 24;
    EXPECT_EQ(debug_form(to_Any1(at(nil)), printer), "Nil(h7)");
    EXPECT_EQ(debug_form(to_Any1(at(int64)), printer), "Int(Int64(h11))");
    EXPECT_EQ(debug_form(to_Any1(at(text)), printer), "String(StringShort(h255))");
    EXPECT_EQ(debug_form(to_Any1(at(empty_uid)), printer), "QelOp(h24)");
}

TEST(Any1, ArrayToVec) {
    Array_ three = std::move(ArrayMut(Shelf::Default).append(std::int32_t{1}).append("ab").append(Nil{})).freeze();
    std::vector<Any1_> got = to_vec(three);
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].variant(), Any1Variant::Int);
    EXPECT_EQ(got[0].as<Int_>()->which(), IntMember::Int32);
    EXPECT_EQ(got[1].variant(), Any1Variant::String);
    EXPECT_EQ(got[2].variant(), Any1Variant::Nil);

    Array_ empty = ArrayMut(Shelf::Default).freeze();
    EXPECT_TRUE(to_vec(empty).empty());
}
