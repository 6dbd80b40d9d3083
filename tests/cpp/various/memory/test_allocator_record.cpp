#include "various/memory/allocator_record.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "fx/log_store/log_store.hpp"
#include "fx/memory_store/mmap_store.hpp"
#include "kit/async/named_thread.hpp"
#include "layout_types/array_iterators.hpp"

using namespace qel::various::memory;
using namespace qel::layout_types;
using Bytes = std::vector<std::uint8_t>;

namespace {

Bytes u64_value(std::uint64_t x) {
    Bytes b(9);
    b[0] = 14;
    std::memcpy(b.data() + 1, &x, 8);
    return b;
}
Bytes text_value(std::string_view s) {
    Bytes b = {17, static_cast<std::uint8_t>(s.size())};
    b.insert(b.end(), s.begin(), s.end());
    return b;
}

// The fields of an entity with fields: (key text, value encoding), in stored order.
std::vector<std::pair<std::string, Bytes>> fields_of(const Bytes& entity) {
    const std::uint8_t* dict = entity.data() + 6;
    const std::uint8_t* cursor = dict[0] == 36 ? dict + 2 : dict + 9;
    std::uint64_t len = dict[1];
    if (dict[0] == 37) std::memcpy(&len, dict + 1, 8);
    const std::uint8_t* end = cursor + len;
    std::vector<std::pair<std::string, Bytes>> out;
    while (auto k = next_element(cursor, end)) {
        auto v = next_element(cursor, end);
        const std::size_t vn = size_of_qelvalue_at_ptr(*v);
        out.emplace_back(std::string(reinterpret_cast<const char*>(*k + 2), (*k)[1]), Bytes(*v, *v + vn));
    }
    return out;
}

}  // namespace

TEST(AllocatorRecord, FieldsInOrder) {
    EntityUidBytes entity{33, 0xe4, 0xd7, 0x46, 0x04, 0xd1, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    const std::uint64_t size = 64ull << 30;
    const AllocatorCreation creation{"shelf", &entity, "backing-7", size, size, 0x7f0000000000};
    const std::uint64_t frontier = get_shelf_allocator_frontier_this_thread();

    const Bytes record = build_allocator_creation_record(creation, {std::nullopt, "ThreadId(3)", 1'700'000'000.25});

    EXPECT_EQ(get_shelf_allocator_frontier_this_thread(), frontier);  // nothing went on the shelf
    ASSERT_GE(record.size(), 8u);
    EXPECT_EQ(record[0], 44);
    EXPECT_EQ(Bytes(record.begin() + 1, record.begin() + 6), Bytes({0xb4, 0xe8, 0x59, 0xda, 0xed}));
    EXPECT_EQ(size_of_qelvalue_at_ptr(record.data()), record.size());

    Bytes timestamp(9);
    timestamp[0] = 67;
    const std::int64_t ticks = 170'000'000'025'000'000;
    std::memcpy(timestamp.data() + 1, &ticks, 8);
    Bytes level = {16, 0, 0, 0, 0, 0, 0, 0, 0x40};
    const std::vector<std::pair<std::string, Bytes>> want = {
        {"what", text_value("ThreadLocalAllocatorCreated")},
        {"allocator_kind", text_value("shelf")},
        {"thread_name", text_value("<unnamed>")},
        {"debug_thread_id", text_value("ThreadId(3)")},
        {"allocator_entity", text_value(qel::fx::memory_store::entity_uid_text(entity))},
        {"backing_id", text_value("backing-7")},
        {"configured_virtual_bytes", u64_value(size)},
        {"actual_virtual_bytes", u64_value(size)},
        {"actual_virtual_mib", u64_value(65536)},
        {"start_address", u64_value(0x7f0000000000)},
        {"end_address", u64_value(0x7f0000000000 + size)},
        {"timestamp", timestamp},
        {"level", level},
    };
    EXPECT_EQ(fields_of(record), want);
}

TEST(AllocatorRecord, ShrunkRegionAndNamedThread) {
    EntityUidBytes entity{33, 0xd4, 0x78, 0xd8, 0xb4, 0x31, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};  // a ScratchAllocator
    const std::uint64_t actual = (64ull << 20) * 95 / 100 + 12345;  // not a whole number of MiB
    const AllocatorCreation creation{"scratch", &entity, "b", 64ull << 20, actual, 4096};
    const Bytes record = build_allocator_creation_record(creation, {"worker-1", "ThreadId(9)", 0.0});
    auto fields = fields_of(record);
    ASSERT_EQ(fields.size(), 13u);
    EXPECT_EQ(fields[1].second, text_value("scratch"));
    EXPECT_EQ(fields[2].second, text_value("worker-1"));
    EXPECT_EQ(fields[6].second, u64_value(64ull << 20));
    EXPECT_EQ(fields[7].second, u64_value(actual));
    EXPECT_EQ(fields[8].second, u64_value(actual / 1048576));
    EXPECT_EQ(fields[8].second, u64_value(60));
    EXPECT_EQ(fields[10].second, u64_value(4096 + actual));
}

TEST(AllocatorRecord, ContextOfTheCallingThread) {
    std::thread([] {
        AllocatorCreationContext unnamed = allocator_creation_context_now();
        EXPECT_FALSE(unnamed.thread_name);
        EXPECT_TRUE(unnamed.debug_thread_id.starts_with("ThreadId("));
        EXPECT_GT(unnamed.unix_seconds, 1.7e9);
        qel::kit::set_current_thread_name("a-rather-long-worker-name");
        EXPECT_EQ(allocator_creation_context_now().thread_name, "a-rather-long-worker-name");
        EXPECT_EQ(allocator_creation_context_now().debug_thread_id, unnamed.debug_thread_id);
    }).join();
}

TEST(AllocatorRecord, OnlyAtLevelTwoOrBelow) {
    EXPECT_TRUE(allocator_creation_record_wanted(2.0));
    EXPECT_TRUE(allocator_creation_record_wanted(0.0));
    EXPECT_FALSE(allocator_creation_record_wanted(2.5));
    EXPECT_FALSE(allocator_creation_record_wanted(3.0));
}

TEST(AllocatorRecord, EveryNewShelfIsAnnouncedInTheLogWhenTheLevelAllowsIt) {
    auto records_naming = [](std::string_view thread_name) {
        std::size_t n = 0;
        qel::fx::log_store::read_log_store([&](const qel::fx::log_store::LogStore& store) {
            for (const auto& r : store.global) {
                std::string_view text(reinterpret_cast<const char*>(r.content.data()), r.content.size());
                if (text.find("ThreadLocalAllocatorCreated") != std::string_view::npos &&
                    text.find(thread_name) != std::string_view::npos)
                    ++n;
            }
        });
        return n;
    };
    auto make_shelf_on = [](std::string name) {
        qel::kit::spawn_named_thread(std::move(name), [] { get_shelf_allocator_frontier_this_thread(); }).join();
    };
    const double level = qel::fx::log_store::global_log_level();
    qel::fx::log_store::set_global_log_level(0);
    make_shelf_on("record-on");
    qel::fx::log_store::set_global_log_level(3);
    make_shelf_on("record-off");
    qel::fx::log_store::set_global_log_level(level);
    // The collector may hand records over asynchronously: wait a little for the one expected.
    for (int i = 0; i < 200 && records_naming("record-on") == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(records_naming("record-on"), 1u);
    EXPECT_EQ(records_naming("record-off"), 0u);
}
