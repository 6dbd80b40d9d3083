#include <gtest/gtest.h>

#include <thread>

#include "fx/runtime/telemetry.hpp"
#include "kit/async/named_thread.hpp"

using namespace qel::fx::runtime;

namespace {
RuntimeThreadLifecycleEvent event(std::uint64_t id, std::uint8_t kind, std::uint64_t at) {
    RuntimeThreadLifecycleEvent e;
    e.id = id;
    e.kind = kind;
    e.observed_at = at;
    e.name = "qel-async";
    e.debug_thread_id = "ThreadId(" + std::to_string(id) + ")";
    return e;
}
}  // namespace

TEST(RuntimeThreadTelemetry, StartStopStartKeepsOneRecord) {
    RuntimeThreadMap records;
    apply_runtime_thread_event(records, event(4, kRuntimeThreadStarted, 100));
    apply_runtime_thread_event(records, event(4, kRuntimeThreadStopped, 200));
    auto& r = records.at(4);
    EXPECT_FALSE(r.alive);
    EXPECT_EQ(r.stopped_at, 200u);
    apply_runtime_thread_event(records, event(4, kRuntimeThreadStarted, 300));
    ASSERT_EQ(records.size(), 1u);
    EXPECT_TRUE(r.alive);
    EXPECT_EQ(r.start_count, 2u);
    EXPECT_EQ(r.stop_count, 1u);
    EXPECT_EQ(r.started_at, 300u);
    EXPECT_EQ(r.stopped_at, std::nullopt);
}

TEST(RuntimeThreadTelemetry, StopOfAnUnseenThreadAndSnapshotOrder) {
    RuntimeThreadMap records;
    apply_runtime_thread_event(records, event(9, kRuntimeThreadStopped, 500));
    apply_runtime_thread_event(records, event(2, kRuntimeThreadStarted, 10));
    apply_runtime_thread_event(records, event(5, kRuntimeThreadStarted, 20));
    const auto& r = records.at(9);
    EXPECT_EQ(r.started_at, 500u);
    EXPECT_FALSE(r.alive);
    EXPECT_EQ(r.stop_count, 1u);
    EXPECT_EQ(r.start_count, 0u);
    auto snap = runtime_thread_records_to_snapshots(records);
    ASSERT_EQ(snap.size(), 3u);
    EXPECT_EQ(snap[0].id, 2u);
    EXPECT_EQ(snap[1].id, 5u);
    EXPECT_EQ(snap[2].id, 9u);
}

TEST(RuntimeThreadTelemetry, CountsSaturate) {
    RuntimeThreadMap records;
    apply_runtime_thread_event(records, event(1, kRuntimeThreadStarted, 1));
    records.at(1).start_count = UINT64_MAX;
    apply_runtime_thread_event(records, event(1, kRuntimeThreadStarted, 2));
    EXPECT_EQ(records.at(1).start_count, UINT64_MAX);
}

TEST(RuntimeThreadTelemetry, TextsAreCutByCharacters) {
    EXPECT_EQ(cut_chars("abc", 80), "abc");
    EXPECT_EQ(cut_chars(std::string(81, 'x'), 80), std::string(80, 'x'));
    std::string wide;
    for (int i = 0; i < 81; ++i) wide += "\xC3\xA9";  // é, two bytes each
    EXPECT_EQ(cut_chars(wide, 80), wide.substr(0, 160));
}

// A thread that reports goes through the channel to the collector, which records it.
TEST(RuntimeThreadTelemetry, EmittedEventsReachTheCollector) {
    std::uint64_t dropped_before = RUNTIME_THREAD_EVENTS_DROPPED.load();
    std::thread([] {
        qel::kit::set_current_thread_name("qel-telemetry-test-thread-with-a-long-name");
        report_runtime_thread_start();
        report_runtime_thread_stop();
    }).join();
    std::optional<RuntimeThreadSnapshot> found;
    for (int i = 0; i < 5000 && !found; ++i) {
        {
            auto records = RUNTIME_THREADS.lock_or_panic();
            for (auto& r : runtime_thread_records_to_snapshots(*records))
                if (r.name == "qel-telemetry-test-thread-with-a-long-name" && r.stop_count == 1) found = r;
        }
        if (!found) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(found);
    EXPECT_FALSE(found->alive);
    EXPECT_EQ(found->start_count, 1u);
    EXPECT_TRUE(found->stopped_at.has_value());
    EXPECT_EQ(RUNTIME_THREAD_EVENTS_DROPPED.load(), dropped_before);
}
