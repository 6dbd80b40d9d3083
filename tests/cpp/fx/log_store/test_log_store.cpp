#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <cmath>
#include <limits>
#include <map>
#include <random>
#include <set>
#include <thread>

#include "fx/log_store/log_store.hpp"
#include "record_reader.hpp"

namespace qel::fx::log_store {
namespace {

constexpr type_store_manager::EntityTypeToken kEvent{0xb4, 0xe8, 0x59, 0xda, 0xed};

std::string unique_marker() {
    static std::atomic<int> n{0};
    static const unsigned seed = std::random_device{}();
    return "m" + std::to_string(seed) + "_" + std::to_string(n.fetch_add(1));
}

LogContent record(const std::string& marker, std::string what) {
    return encode_record_entity(RecordEntity{kEvent, {{"what", std::move(what)}, {"marker", marker}}});
}

std::optional<std::string> text_of(const LogRecord& r, std::string_view key) {
    auto e = testing::read_record_entity(r.content);
    if (!e) return std::nullopt;
    const auto* v = e->field(key);
    if (!v || !std::holds_alternative<std::string>(*v)) return std::nullopt;
    return std::get<std::string>(*v);
}

// The global records carrying `marker`, once at least `count` are stored (bounded wait).
std::vector<LogRecord> stored_with_marker(const std::string& marker, std::size_t count) {
    std::vector<LogRecord> found;
    for (int i = 0; i < 500; ++i) {
        found.clear();
        read_log_store([&](const LogStore& s) {
            for (const auto& r : s.global) {
                if (text_of(r, "marker") == marker) found.push_back(r);
            }
        });
        if (found.size() >= count) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return found;
}

std::string what(const LogRecord& r) { return text_of(r, "what").value_or("<none>"); }

TEST(LogStore, OnlyLevelsAtOrAboveTheGlobalLevelAreLoggedInOrder) {
    ASSERT_EQ(global_log_level(), 2.0);
    std::string marker = unique_marker();
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    const std::pair<double, bool> levels[] = {{0, false},  {1, false}, {2, true},   {2.5, true}, {3, true},
                                              {4, true},   {5, true},  {nan, false}, {inf, false}, {1.99, false}};
    std::vector<std::string> expected;
    for (auto [level, logged] : levels) {
        std::string w = "level " + std::to_string(level);
        add_pre_enriched_log_bytes_at_level(2, record(marker, w), level);
        if (logged) expected.push_back(w);
    }
    auto stored = stored_with_marker(marker, expected.size());
    ASSERT_EQ(stored.size(), expected.size());
    for (std::size_t i = 0; i < stored.size(); ++i) {
        EXPECT_EQ(what(stored[i]), expected[i]);
        EXPECT_EQ(stored[i].thread_id, current_thread_id());
        EXPECT_EQ(stored[i].origin, 2);
        EXPECT_FALSE(stored[i].scope);
        if (i > 0) {
            EXPECT_GT(stored[i].sequence, stored[i - 1].sequence);
        }
    }
}

TEST(LogStore, GlobalLevelAcceptsOnlyFiniteLevels) {
    EXPECT_FALSE(set_global_log_level(std::numeric_limits<double>::quiet_NaN()));
    EXPECT_FALSE(set_global_log_level(-std::numeric_limits<double>::infinity()));
    EXPECT_EQ(global_log_level(), 2.0);
    ASSERT_TRUE(set_global_log_level(0.0));
    EXPECT_TRUE(log_level_allows(0.0));
    std::string marker = unique_marker();
    add_pre_enriched_log_bytes_at_level(2, record(marker, "trace"), 0.0);
    EXPECT_EQ(stored_with_marker(marker, 1).size(), 1u);
    ASSERT_TRUE(set_global_log_level(2.0));
    EXPECT_FALSE(log_level_allows(1.0));
}

TEST(LogStore, DuringDispatchRecordsAreStoredDirectlyAndNumbered) {
    std::string marker = unique_marker();
    set_in_log_dispatch(true);
    add_record_to_log(LogRecord{record(marker, "direct"), current_thread_id(), 0, nullptr, 1});
    add_record_to_log(LogRecord{record(marker, "direct 2"), current_thread_id(), 0, nullptr, 1});
    set_in_log_dispatch(false);
    // Already stored: no waiting.
    std::vector<LogRecord> found;
    read_log_store([&](const LogStore& s) {
        for (const auto& r : s.global)
            if (text_of(r, "marker") == marker) found.push_back(r);
    });
    ASSERT_EQ(found.size(), 2u);
    EXPECT_GT(found[0].sequence, 0u);
    EXPECT_EQ(found[1].sequence, found[0].sequence + 1);
    EXPECT_EQ(found[0].origin, 1);
}

TEST(LogStore, RecordsFromManyThreadsAreAllKeptInEachThreadsOrder) {
    std::string marker = unique_marker();
    constexpr int kThreads = 4, kEach = 200;
    std::vector<std::thread> threads;
    std::vector<std::int64_t> ids(kThreads);
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            ids[t] = current_thread_id();
            for (int i = 0; i < kEach; ++i)
                add_pre_enriched_log_bytes_at_level(2, record(marker, std::to_string(i)), 3.0);
        });
    for (auto& th : threads) th.join();
    auto stored = stored_with_marker(marker, kThreads * kEach);
    ASSERT_EQ(stored.size(), static_cast<std::size_t>(kThreads * kEach));
    std::set<std::int64_t> distinct(ids.begin(), ids.end());
    EXPECT_EQ(distinct.size(), static_cast<std::size_t>(kThreads));
    std::map<std::int64_t, int> next;
    for (const auto& r : stored) EXPECT_EQ(what(r), std::to_string(next[r.thread_id]++));
}

TEST(LogStore, RecordEntitiesEncodeTheirFieldsInOrder) {
    auto bytes = encode_record_entity(RecordEntity{kEvent, {{"what", std::string("x")}, {"level", 2.5}}});
    // An entity without identity: header, token, then a Dict1 of "what": "x", "level": 2.5.
    std::vector<std::uint8_t> want{44, 0xb4, 0xe8, 0x59, 0xda, 0xed, 36, 25, 17, 4, 'w', 'h', 'a', 't', 17, 1, 'x',
                                   17, 5, 'l', 'e', 'v', 'e', 'l', 16};
    double level = 2.5;
    want.resize(want.size() + 8);
    std::memcpy(want.data() + want.size() - 8, &level, 8);
    EXPECT_EQ(bytes, want);
    auto long_record = encode_record_entity(
        RecordEntity{kEvent, {{"reason", std::string(300, 'r')}, {"timestamp", UnixSeconds{1.0}}}});
    auto back = testing::read_record_entity(long_record);
    ASSERT_TRUE(back);
    ASSERT_EQ(back->fields.size(), 2u);
    EXPECT_EQ(std::get<std::string>(back->fields[0].second), std::string(300, 'r'));
    EXPECT_EQ(back->fields[1].first, "timestamp");
}

TEST(LogStore, ThreadIdTexts) {
    const std::pair<std::string_view, std::int64_t> cases[] = {
        {"ThreadId(7)", 7},   {"ThreadId(12))", 12}, {"ThreadId(+3)", 3}, {"ThreadId(-4)", -4},
        {"xThreadId(5)", 5},  {"ThreadId()", 0},     {"ThreadId(1a)", 0}, {"Thread(5)", 0},
        {"ThreadId(99999999999999999999)", 0},
    };
    for (auto [text, want] : cases) EXPECT_EQ(parse_thread_id_text(text), want) << text;
}

TEST(LogStore, CurrentThreadIdIsStablePerThread) {
    std::int64_t mine = current_thread_id();
    EXPECT_GT(mine, 0);
    EXPECT_EQ(current_thread_id(), mine);
    std::int64_t other = 0;
    std::thread([&] { other = current_thread_id(); }).join();
    EXPECT_NE(other, mine);
}

std::vector<std::string> scope_whats(const LogStore& s, const ScopedLogHandle& h) {
    std::vector<std::string> out;
    if (auto it = s.scoped.find(h.scope_id); it != s.scoped.end())
        for (const auto& r : it->second) out.push_back(what(r));
    return out;
}

TEST(LogStore, RetentionPolicies) {
    auto last = ScopedLogHandle::create(LogRetention::KeepLast, 2);
    auto first = ScopedLogHandle::create(LogRetention::KeepFirst, 2);
    auto none = ScopedLogHandle::create(LogRetention::NoRetention, 2);
    auto all = ScopedLogHandle::create(LogRetention::UnboundedRetention, 1);
    EXPECT_LT(last->scope_id, first->scope_id);

    LogStore store;
    std::uint64_t seq = 1;
    for (const auto& scope : {last, first, none, all})
        for (const char* w : {"A", "B", "C"})
            retain_record(store, LogRecord{record("scoped", w), 1, seq++, scope, 2});

    EXPECT_EQ(scope_whats(store, *last), (std::vector<std::string>{"B", "C"}));
    EXPECT_EQ(last->retention_evicted, 1u);
    EXPECT_EQ(last->retained, 2u);
    EXPECT_EQ(scope_whats(store, *first), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(first->retention_dropped, 1u);
    EXPECT_EQ(first->retained, 2u);
    EXPECT_FALSE(store.scoped.contains(none->scope_id));
    EXPECT_EQ(none->retained, 0u);
    EXPECT_EQ(scope_whats(store, *all), (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(all->retained, 3u);
    EXPECT_TRUE(store.global.empty());
}

TEST(LogStore, ScopedRecordsCountWhatWasProduced) {
    auto scope = ScopedLogHandle::create(LogRetention::KeepLast, 2);
    for (const char* w : {"A", "B", "C"}) add_pre_enriched_scoped_log_bytes_at(2, record("scope", w), scope);
    EXPECT_EQ(scope->produced, 3u);
    const std::vector<std::string> want{"B", "C"};
    std::vector<std::string> got;
    for (int i = 0; i < 500 && got != want; ++i) {
        read_log_store([&](const LogStore& s) { got = scope_whats(s, *scope); });
        if (got != want) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(got, want);
    EXPECT_EQ(scope->retention_evicted, 1u);
}

}  // namespace
}  // namespace qel::fx::log_store
