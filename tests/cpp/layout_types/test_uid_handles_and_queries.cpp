#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "layout_types/any0.hpp"
#include "layout_types/media_values.hpp"
#include "layout_types/uid_handles.hpp"
#include "union_types/type_string.hpp"

using namespace qel::layout_types;

TEST(UidHandles, OneReaderForSignalsAndDatabases) {
    const std::string hex = "0123456789abcdefABCD";
    struct Case { std::string text; bool ok; };
    const Case cases[] = {
        {hex, true},
        {"🍃-" + hex, true},
        {"🍃-" + hex.substr(1), false},      // 19 digits
        {hex + "0", false},                   // 21 digits
        {"🍃-" + hex + "0", false},
        {"0123456789abcdefABCg", false},      // not hex
        {"🍃" + hex, false},                  // the leaf without its dash
        {"", false},
        {"🍃-", false},
    };
    for (const Case& c : cases) {
        auto uid = read_handle_uid(c.text);
        EXPECT_EQ(uid.has_value(), c.ok) << c.text;
        if (!c.ok) EXPECT_EQ(uid.error(), "InvalidUID: " + c.text);
        else EXPECT_EQ((*uid)[9], 0xCD);
    }
}

TEST(UidHandles, TextFormsAndEntity) {
    const std::string hex = "00ff00ff00ff00ff00AB";
    auto signal = uid_handle_from_text(Any0Variant::SignalReified, hex);
    ASSERT_TRUE(signal);
    EXPECT_EQ(signal->repr(), "Signal('🍃-00ff00ff00ff00ff00ab')");
    EXPECT_EQ(debug_form(*signal), "SignalReified(Signal('🍃-00ff00ff00ff00ff00ab'))");
    auto ro = uid_handle_from_text(Any0Variant::RODezivDatabase, hex);
    EXPECT_EQ(ro->repr(), "RODezivDatabase('🍃-00ff00ff00ff00ff00ab')");
    EXPECT_EQ(ro->to_bytes()[1], 10);
    auto tab = uid_handle_from_text(Any0Variant::TabularDatabase, hex);
    EXPECT_EQ(tab->repr(), "TabularDatabase('🍃-00ff00ff00ff00ff00ab')");
    auto graph = uid_handle_from_text(Any0Variant::GraphDatabase, hex);
    auto entity = graph_database_to_entity(*graph->as<GraphDatabase_>());
    ASSERT_TRUE(entity) << entity.error();
    const std::vector<std::uint8_t> expected = {33, 0x7b, 0x4d, 0xe2, 0x66, 0x7f, 0, 0xff, 0, 0xff, 0, 0xff, 0, 0xff, 0, 0xab};
    EXPECT_EQ(std::vector<std::uint8_t>(entity->bytes.begin(), entity->bytes.end()), expected);
}

TEST(UidHandles, DictDatabaseCellKeepsTheFirstHandle) {
    auto handle = [](std::uint8_t last) {
        DictDatabase_ db{};
        db.bytes = {81, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, last};
        return db;
    };
    DictDatabaseCell cell;
    EXPECT_FALSE(cell.get());
    EXPECT_TRUE(cell.try_insert(handle(1)));
    auto rejected = cell.try_insert(handle(2));
    ASSERT_FALSE(rejected);
    EXPECT_EQ(rejected.error().bytes[11], 2);
    EXPECT_EQ(cell.get()->bytes[11], 1);

    // Concurrent first uses: exactly one initialiser runs and everyone sees its handle.
    DictDatabaseCell shared;
    std::atomic<int> runs{0};
    std::vector<std::thread> threads;
    std::vector<std::uint8_t> seen(8);
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&, i] {
            seen[i] = shared.get_or_init([&] {
                ++runs;
                return handle(static_cast<std::uint8_t>(40 + i));
            }).bytes[11];
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(runs.load(), 1);
    for (std::uint8_t s : seen) EXPECT_EQ(s, seen[0]);
}

namespace {
const std::vector<std::uint8_t> kFive = {10, 5, 0, 0, 0};
const std::vector<std::uint8_t> kPair = {40, 4, 79, 1, 79, 2};
const std::vector<std::uint8_t> kTriple = {40, 6, 79, 1, 79, 2, 79, 3};
std::vector<std::uint8_t> bytes_of(ValueBytes b) { return {b.begin(), b.end()}; }
}  // namespace

TEST(Queries, FromPartsChecksTheTypeInformation) {
    const Any0_ five = qel_value_from_pointer(kFive.data());
    EXPECT_EQ(bytes_of(Query_::new_(five).to_bytes()), (std::vector<std::uint8_t>{111, 1, 13, 0, 0, 0, 7, 0, 10, 5, 0, 0, 0}));
    EXPECT_EQ(Any0_::from(Query_::new_(five)).repr(), "Query(5)");
    const Any0_ pair = qel_value_from_pointer_no_copy(kPair.data());
    auto with_pair = Query_::from_parts(pair, five);
    ASSERT_TRUE(with_pair);
    EXPECT_EQ(Any0_::from(*with_pair).repr(), "Query[1, 2](5)");
    EXPECT_EQ(with_pair->size(), 6u + 6u + 5u);
    for (const Any0_& bad : {five, qel_value_from_pointer_no_copy(kTriple.data())}) {
        auto q = Query_::from_parts(bad, five);
        ASSERT_FALSE(q);
        EXPECT_EQ(q.error(), "Query type_info must be Nil or an Array with exactly two elements");
    }
}

TEST(Queries, NestedSizesNeedExactlyTypeInformationAndValue) {
    struct Case { std::vector<std::uint8_t> bytes; bool ok; };
    const Case cases[] = {
        {{111, 1, 13, 0, 0, 0, 7, 0, 10, 5, 0, 0, 0}, true},
        {{111, 1, 8, 0, 0, 0, 7, 0}, false},                                    // no query value
        {{111, 1, 15, 0, 0, 0, 7, 0, 10, 5, 0, 0, 0, 7, 0}, false},            // a third value
        {{111, 1, 12, 0, 0, 0, 7, 0, 10, 5, 0, 0, 0}, false},                  // value past the end
        // inside an array: the query's own inconsistency is found there too
        {{40, 8, 111, 1, 8, 0, 0, 0, 7, 0}, false},
    };
    for (const Case& c : cases) {
        auto size = checked_nested_sizes({c.bytes.data(), c.bytes.size()});
        EXPECT_EQ(size.has_value(), c.ok) << testing::PrintToString(c.bytes);
    }
}

TEST(Media, LengthFieldLimitsAndWholeValues) {
    EXPECT_TRUE(media_length_fits(Any0Variant::PngImage, 0xFFFF'FFFFull));
    auto refused = media_length_fits(Any0Variant::PngImage, 0x1'0000'0000ull);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), "PngImage_ content of 4294967296 bytes does not fit its length field (at most 4294967295 bytes)");
    EXPECT_TRUE(media_length_fits(Any0Variant::PDF, 0x1'0000'0000ull));
    EXPECT_FALSE(media_length_fits(Any0Variant::PDF, std::uint64_t{1} << 48));

    struct Case { Any0Variant layout; std::vector<std::uint8_t> bytes; bool ok; };
    const Case cases[] = {
        {Any0Variant::PngImage, {75, 3, 1, 0, 0, 0, 9}, true},
        {Any0Variant::PngImage, {75, 3, 1, 0, 0, 0, 9, 9}, false},  // a byte more than the value
        {Any0Variant::PngImage, {75, 3, 2, 0, 0, 0, 9}, false},     // length beyond the bytes
        {Any0Variant::PngImage, {75, 2, 1, 0, 0, 0, 9}, false},     // a JpgImage
        {Any0Variant::PngImage, {75, 3, 0, 0}, false},
        {Any0Variant::PDF, {88, 1, 0, 0, 0, 0, 0, 0}, true},
        {Any0Variant::SvgImage, {75, 6, 17, 1, 'a'}, true},
        {Any0Variant::SvgImage, {75, 6, 20, 1, 'a'}, false},        // bytes, not a string
        {Any0Variant::SvgImage, {75, 6, 17, 1, 0xFF}, false},       // not UTF-8
        {Any0Variant::MermaidDiagram, {75, 6, 17, 0}, false},       // an SvgImage
    };
    for (const Case& c : cases)
        EXPECT_EQ(check_whole_media_value(c.layout, {c.bytes.data(), c.bytes.size()}).has_value(), c.ok)
            << testing::PrintToString(c.bytes);
}

TEST(Media, DocumentsKeepTheirTextInTheNarrowestString) {
    for (std::size_t n : {0u, 255u, 256u, 65535u, 65536u}) {
        const std::string text(n, 'x');
        const Any0_ v = new_text_document(Any0Variant::MermaidDiagram, text);
        const std::uint8_t string_header = n < 256 ? 17 : n < 65536 ? 18 : 19;
        EXPECT_EQ(v.to_bytes()[2], string_header) << n;
        EXPECT_EQ(document_text(v), text) << n;
        EXPECT_EQ(v.to_bytes().size(), 2 + (n < 256 ? 2 : n < 65536 ? 3 : 9) + n);
    }
}
