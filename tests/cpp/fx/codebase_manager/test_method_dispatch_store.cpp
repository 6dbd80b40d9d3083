#include <gtest/gtest.h>

#include <cstring>
#include <thread>

#include "../../test_values.hpp"
#include "fx/codebase_manager/method_dispatch_store.hpp"
#include "fx/codebase_manager/method_signature_enum.hpp"

using namespace qel::fx::codebase_manager;
using test_values::panic_text;

namespace qel::qel_functions::qel_function_662d3ae0bd1435edd3bb_547665765756 {
layout_types::Array_ qel_method_1bedfcade951df96e6d2_547665765756(const layout_types::Array_&,
                                                                  const layout_types::Array_&);
}

namespace {

const std::array<std::uint8_t, 5> kMethodDefinition = {0xe7, 0xb1, 0x2b, 0x77, 0xc7};

std::array<std::uint8_t, 28> snapshot_bytes(std::array<std::uint8_t, 10> head, std::uint8_t tail = 0x54,
                                            std::array<std::uint8_t, 5> token = kMethodDefinition) {
    std::array<std::uint8_t, 28> b{};
    b[0] = 34;
    std::memcpy(b.data() + 1, token.data(), 5);
    std::memcpy(b.data() + 6, head.data(), 10);
    for (int i = 16; i < 28; ++i) b[i] = tail;
    return b;
}
MethodID id_of(std::array<std::uint8_t, 10> head, std::uint8_t tail = 0x54) {
    return MethodID::snapshot(snapshot_bytes(head, tail));
}
EntryPoint fake_entry(int n) { return reinterpret_cast<EntryPoint>(static_cast<std::uintptr_t>(0x1000 + n)); }
MethodType compiled(std::uint32_t code, int n) { return CompiledMethod{code, fake_entry(n)}; }
std::uint32_t code_of(const std::optional<MethodType>& m) { return std::get<CompiledMethod>(m.value()).signature_code; }

class CountingRecord : public PythonMethodRecord {};

}  // namespace

TEST(MethodSignatures, CatalogueAndConversion) {
    ASSERT_EQ(kMethodSignatureCount, 1197u);
    std::array<int, 6> by_arity{};
    for (const auto& row : kMethodSignatures) ++by_arity.at(row.arity);
    EXPECT_EQ(by_arity, (std::array<int, 6>{0, 582, 460, 119, 35, 1}));
    const auto& c964 = kMethodSignatures[964];
    EXPECT_EQ(c964.arity, 5);
    EXPECT_EQ(c964.params, (std::array<std::string_view, 5>{"Array_", "QelOp_", "Int_", "Int_", "Any0_"}));
    EXPECT_EQ(c964.result, "Array_");
    static_assert(std::is_same_v<MethodSignatureFn<964>::type,
                                 qel::layout_types::Array_(const qel::layout_types::Array_&, const qel::layout_types::QelOp_&,
                                                           const qel::layout_types::Int_&, const qel::layout_types::Int_&,
                                                           const qel::layout_types::Any0_&)>);

    EXPECT_EQ(method_signature_from_u32(0), MethodSignatureEnum::S0);
    EXPECT_EQ(method_signature_from_u32(1196), MethodSignatureEnum::S1196);
    for (std::uint32_t bad : {1197u, 5000u, 0xFFFFFFFFu})
        EXPECT_EQ(panic_text([&] { method_signature_from_u32(bad); }), "Invalid u32 for MethodSignatureEnum");
}

TEST(MethodDispatchStore, GeneratedRowsAreFoundThroughTheIndex) {
    // The generated rows come first, in order; other tests of this binary may have appended
    // methods of their own (under keys no generated row has).
    const auto rows = list_method_dispatch_store();
    ASSERT_GE(rows.size(), kGeneratedMethodRows.size());
    for (std::size_t i = 0; i < kGeneratedMethodRows.size(); ++i) {
        ASSERT_TRUE(std::holds_alternative<CompiledMethod>(rows[i].second));
        EXPECT_EQ(std::get<CompiledMethod>(rows[i].second).entry, kGeneratedMethodRows[i].entry);
    }
    const MethodID cross = id_of({0x1b, 0xed, 0xfc, 0xad, 0xe9, 0x51, 0xdf, 0x96, 0xe6, 0xd2}, 0);
    MethodID expected = cross;
    const std::uint8_t tail[12] = {0x54, 0x76, 0x65, 0x76, 0x57, 0x56, 0x75, 0x43, 0x67, 0x65, 0x76, 0x71};
    std::memcpy(expected.bytes.data() + 16, tail, 12);
    auto found = get_from_method_dispatch_store(expected);
    ASSERT_TRUE(found);
    const auto& m = std::get<CompiledMethod>(*found);
    EXPECT_EQ(m.signature_code, 0u);
    EXPECT_EQ(m.entry, reinterpret_cast<EntryPoint>(&qel::qel_functions::qel_function_662d3ae0bd1435edd3bb_547665765756::
                                                         qel_method_1bedfcade951df96e6d2_547665765756));
    EXPECT_TRUE(method_dispatch_store().index_present());
    EXPECT_FALSE(get_from_method_dispatch_store(cross));  // other last twelve bytes
}

// A store of four rows: two in bucket 0x123 (differing only in the last key byte), one in
// bucket 4,095 and one elsewhere.
class SmallStore : public ::testing::Test {
protected:
    static std::vector<MethodRow> rows() {
        return {
            {id_of({0x12, 0x34, 0, 0, 0, 0, 0, 0, 0, 1}), compiled(5, 1)},
            {id_of({0x12, 0x34, 0, 0, 0, 0, 0, 0, 0, 2}), compiled(6, 2)},
            {id_of({0xFF, 0xF0, 9, 9, 9, 9, 9, 9, 9, 9}), compiled(7, 3)},
            {id_of({0x00, 0x01, 0, 0, 0, 0, 0, 0, 0, 0}), compiled(8, 4)},
        };
    }
    MethodDispatchStore store{rows};
};

TEST_F(SmallStore, IndexAnswersAndItsMissIsFinal) {
    EXPECT_EQ(code_of(store.get(id_of({0x12, 0x34, 0, 0, 0, 0, 0, 0, 0, 2}))), 6u);
    EXPECT_EQ(code_of(store.get(id_of({0xFF, 0xF0, 9, 9, 9, 9, 9, 9, 9, 9}))), 7u);
    EXPECT_TRUE(store.index_present());
    // Same ten bytes, another token, header or tail: no method, and the rows are not scanned.
    EXPECT_FALSE(store.get(id_of({0x12, 0x34, 0, 0, 0, 0, 0, 0, 0, 2}, 0x55)));
    EXPECT_FALSE(store.get(MethodID::snapshot(snapshot_bytes({0x12, 0x34, 0, 0, 0, 0, 0, 0, 0, 2}, 0x54, {1, 2, 3, 4, 5}))));
    auto wrong_header = snapshot_bytes({0x12, 0x34, 0, 0, 0, 0, 0, 0, 0, 2});
    wrong_header[0] = 35;
    EXPECT_FALSE(store.get(MethodID::snapshot(wrong_header)));
    EXPECT_FALSE(store.get(id_of({0x12, 0x34, 0, 0, 0, 0, 0, 0, 0, 3})));
    EXPECT_EQ(store.row_scans(), 0u);
    // A hash-form id is looked for in the rows and matches none of them.
    std::array<std::uint8_t, 32> hash{};
    std::memcpy(hash.data(), snapshot_bytes({0x12, 0x34, 0, 0, 0, 0, 0, 0, 0, 2}).data(), 28);
    EXPECT_FALSE(store.get(MethodID::hash(hash)));
    EXPECT_EQ(store.row_scans(), 1u);
}

TEST_F(SmallStore, OverlayShadowsInLookupsAndListing) {
    const MethodID shadowed = id_of({0x12, 0x34, 0, 0, 0, 0, 0, 0, 0, 2});
    const MethodID added = id_of({0x77, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    auto record = std::make_shared<CountingRecord>();
    store.insert(shadowed, compiled(99, 9));
    {
        const auto listed = store.list();  // the shadow takes the row's place: same length
        ASSERT_EQ(listed.size(), 4u);
        EXPECT_EQ(code_of(listed[1].second), 99u);
    }
    store.insert(added, compiled(100, 10));
    store.insert(shadowed, PythonMethod{record});  // replaces the first insertion in place
    EXPECT_EQ(record.use_count(), 2);

    auto found = store.get(shadowed);
    ASSERT_TRUE(found);
    EXPECT_EQ(std::get<PythonMethod>(*found).record, record);
    EXPECT_EQ(code_of(store.get(added)), 100u);

    const auto listed = store.list();
    ASSERT_EQ(listed.size(), 5u);  // the four rows, then the one new id
    EXPECT_EQ(listed[1].first, shadowed);
    EXPECT_TRUE(std::holds_alternative<PythonMethod>(listed[1].second));
    EXPECT_EQ(listed[4].first, added);
    EXPECT_EQ(code_of(listed[0].second), 5u);
    // The generated rows themselves are unchanged.
    MethodDispatchStore fresh{rows};
    EXPECT_EQ(code_of(fresh.get(shadowed)), 6u);
}

TEST(MethodDispatchStore, RowsSharingTenBytesLeaveTheIndexAbsent) {
    const auto a = id_of({5, 5, 5, 5, 5, 5, 5, 5, 5, 5}, 0x01);
    const auto b = id_of({5, 5, 5, 5, 5, 5, 5, 5, 5, 5}, 0x02);
    MethodDispatchStore store{[&] {
        return std::vector<MethodRow>{{a, compiled(1, 1)}, {b, compiled(2, 2)}, {a, compiled(3, 3)}};
    }};
    EXPECT_FALSE(store.index_present());
    EXPECT_EQ(code_of(store.get(a)), 1u);  // the first row in order answers
    EXPECT_EQ(code_of(store.get(b)), 2u);
    EXPECT_FALSE(store.get(id_of({5, 5, 5, 5, 5, 5, 5, 5, 5, 5}, 0x03)));
    EXPECT_EQ(store.row_scans(), 3u);
}

TEST(MethodDispatchStore, NoSnapshotRowsGiveAPresentEmptyIndex) {
    MethodDispatchStore store{[] { return std::vector<MethodRow>{}; }};
    EXPECT_TRUE(store.index_present());
    EXPECT_FALSE(store.get(id_of({1, 2, 3, 4, 5, 6, 7, 8, 9, 10})));
    EXPECT_EQ(store.row_scans(), 0u);
}

TEST(MethodDispatchStore, AFailedBuildStaysFailed) {
    const GeneratedMethodRow bad[] = {
        {"🧊-1bedfcade951df96e6d2-547665765756754367657671", 0, fake_entry(1)},
        {"🧊-1bedfcade951df96e6d2-54766576575675436765767", 0, fake_entry(2)},
    };
    MethodDispatchStore store{[&] { return method_rows_from(bad); }};
    EXPECT_EQ(panic_text([&] { store.list(); }),
              "called `Result::unwrap()` on an `Err` value: \"Invalid length: SnapshotUID must be of the form "
              "'🧊-43657436a67864532541-76485123054b8734ba43f932'\"");
    EXPECT_EQ(panic_text([&] { store.get(id_of({1, 2, 3, 4, 5, 6, 7, 8, 9, 10})); }),
              "Once instance has previously been poisoned");
}

TEST_F(SmallStore, ConcurrentFirstLookupsAgree) {
    std::vector<std::thread> threads;
    std::array<std::uint32_t, 8> codes{};
    for (std::size_t i = 0; i < codes.size(); ++i)
        threads.emplace_back([&, i] { codes[i] = code_of(store.get(id_of({0x00, 0x01, 0, 0, 0, 0, 0, 0, 0, 0}))); });
    for (auto& t : threads) t.join();
    for (auto c : codes) EXPECT_EQ(c, 8u);
    EXPECT_EQ(store.row_scans(), 0u);
}
