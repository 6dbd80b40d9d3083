#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "fresh_process.hpp"
#include "fx/runtime/async_runtime.hpp"
#include "fx/runtime/telemetry_registries.hpp"
#include "fx/runtime/thread_memory_telemetry.hpp"
#include "fx/runtime/user_code_executor.hpp"
#include "various/memory/allocator.hpp"

using namespace qel::fx::runtime;
using namespace std::chrono_literals;
using qel::testing_support::in_fresh_process;

namespace {

std::optional<InvocationRecord> record_of(std::uint64_t id) {
    auto guard = ACTIVE_INVOCATIONS.lock_or_panic();
    auto it = guard->find(id);
    if (it == guard->end()) return std::nullopt;
    return it->second;
}

TelemetryUid uid(std::uint8_t last) {
    TelemetryUid u{};
    u[0] = 33;
    u[15] = last;
    return u;
}

std::optional<QelMessagingEndpointTelemetrySnapshot> endpoint_snapshot(const TelemetryUid& id) {
    auto guard = MESSAGING_ENDPOINTS.lock_or_panic();
    for (auto& e : qel_messaging_telemetry_snapshot(*guard))
        if (e.endpoint == id) return e;
    return std::nullopt;
}

void wait_until(auto pred) {
    for (int i = 0; i < 5000 && !pred(); ++i) std::this_thread::sleep_for(1ms);
    ASSERT_TRUE(pred());
}

}  // namespace

// ---- Invocations -----------------------------------------------------------------------------

TEST(InvocationTelemetry, FirstIdOfAProcessIsOneAndIdsAreNeverReused) {
    in_fresh_process([] {
        std::uint64_t first = 0;
        {
            auto g = start_invocation("a", {}, InvocationKind::http_handler);
            first = g.id();
        }
        auto second = start_invocation("b", {}, InvocationKind::actor_message);
        EXPECT_EQ(first, 1u);
        EXPECT_EQ(second.id(), 2u);
    });
}

TEST(InvocationTelemetry, TextsAreCutToTheirLimitsByCharacters) {
    std::string label;
    for (int i = 0; i < 161; ++i) label += "\xE2\x82\xAC";  // €, three bytes
    const std::string long_path = "/" + std::string(299, 'p');
    struct Case {
        std::optional<std::string_view> path;
        std::optional<std::string> stored;
    };
    const Case paths[] = {
        {"/items?id=3&x=?", "/items"},
        {long_path, long_path.substr(0, 256)},
        {"?only=query", ""},
        {std::nullopt, std::nullopt},
    };
    for (const auto& c : paths) {
        InvocationDetails d;
        d.path = c.path;
        d.method = "PROPFIND-EXTENDED-X";  // 19 characters
        d.server_id = std::string_view("s");
        auto g = start_invocation(label, d, InvocationKind::websocket_callback);
        auto r = record_of(g.id());
        ASSERT_TRUE(r);
        EXPECT_EQ(r->texts.label, label.substr(0, 160 * 3));
        EXPECT_EQ(r->texts.path, c.stored);
        EXPECT_EQ(r->texts.method, "PROPFIND-EXTENDE");
        EXPECT_EQ(r->texts.server_id, "s");
        EXPECT_EQ(r->texts.host, std::nullopt);
        EXPECT_EQ(r->kind, InvocationKind::websocket_callback);
    }
}

TEST(InvocationTelemetry, GuardEndsItsInvocationAlsoWhenUnwindingOrMoved) {
    std::uint64_t id = 0;
    try {
        auto g = start_invocation("failing", {}, InvocationKind::http_handler);
        id = g.id();
        ASSERT_TRUE(record_of(id));
        throw std::runtime_error("handler failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_FALSE(record_of(id));
    auto g = start_invocation("moved", {}, InvocationKind::http_handler);
    {
        InvocationGuard moved = std::move(g);
        // A guard whose record is already gone changes nothing when dropped.
        ACTIVE_INVOCATIONS.lock_or_panic()->erase(moved.id());
    }
    EXPECT_FALSE(record_of(g.id()));
}

TEST(InvocationTelemetry, SummariesAreOldestFirstThenByIdWithSaturatingAges) {
    const auto now = std::chrono::steady_clock::now();
    std::vector<InvocationRecord> records(4);
    records[0].id = 7, records[0].started_at = now - 5ms;
    records[1].id = 3, records[1].started_at = now - 50ms;
    records[2].id = 2, records[2].started_at = now - 5ms;
    records[3].id = 9, records[3].started_at = now + 1s;  // a start after now counts as age 0
    auto s = summarize_active_invocations(records, now);
    ASSERT_EQ(s.size(), 4u);
    EXPECT_EQ(s[0].id, 3u);
    EXPECT_EQ(s[0].age_ms, 50u);
    EXPECT_EQ(s[1].id, 2u);
    EXPECT_EQ(s[2].id, 7u);
    EXPECT_EQ(s[3].id, 9u);
    EXPECT_EQ(s[3].age_ms, 0u);
}

// ---- Messaging endpoints ---------------------------------------------------------------------

TEST(MessagingTelemetry, CountersMoveByKindAndNeverGoBelowZero) {
    const auto id = uid(1);
    register_qel_messaging_endpoint(id, "server", true, 8);
    for (std::string_view kind : {"protocol_closed", "transport_disconnected", "connection_accepted", "connection_accepted",
                                  "capacity_rejected", "record_received", "record_sent", "record_sent",
                                  "protocol_closed", "session_transition"})
        record_qel_messaging_event(id, {.kind = kind});
    auto e = endpoint_snapshot(id);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->counters.active_connections, 1u);  // the closures at 0 stayed at 0
    EXPECT_EQ(e->counters.accepted_connections, 2u);
    EXPECT_EQ(e->counters.protocol_closures, 2u);
    EXPECT_EQ(e->counters.transport_disconnects, 1u);
    EXPECT_EQ(e->counters.capacity_rejections, 1u);
    EXPECT_EQ(e->counters.records_received, 1u);
    EXPECT_EQ(e->counters.records_sent, 2u);
    EXPECT_EQ(e->recent_events.size(), 10u);
    EXPECT_EQ(e->max_clients, 8u);
    remove_qel_messaging_endpoint(id);
    EXPECT_FALSE(endpoint_snapshot(id));
}

TEST(MessagingTelemetry, SixtyFifthEventEvictsTheFirstAndReasonsAreCut) {
    const auto id = uid(2);
    register_qel_messaging_endpoint(id, "client", true, std::nullopt);
    const std::string reason(200, 'r');
    for (int i = 0; i < 65; ++i) record_qel_messaging_event(id, {.kind = "record_sent", .reason = reason});
    auto e = endpoint_snapshot(id);
    ASSERT_TRUE(e);
    ASSERT_EQ(e->recent_events.size(), 64u);
    EXPECT_EQ(e->recent_events.front().sequence, 2u);
    EXPECT_EQ(e->recent_events.back().sequence, 65u);
    EXPECT_EQ(e->recent_events.back().reason, std::string(160, 'r'));
    EXPECT_EQ(e->counters.records_sent, 65u);
    // Registering the id again starts it afresh.
    register_qel_messaging_endpoint(id, "client", true, std::nullopt);
    e = endpoint_snapshot(id);
    EXPECT_EQ(e->counters.records_sent, 0u);
    EXPECT_TRUE(e->recent_events.empty());
    remove_qel_messaging_endpoint(id);
}

TEST(MessagingTelemetry, DisabledEndpointsCountButKeepNoEventsAndABusyTableDropsEvents) {
    const auto quiet = uid(3);
    register_qel_messaging_endpoint(quiet, "server", false, std::nullopt);
    record_qel_messaging_event(quiet, {.kind = "connection_accepted"});
    record_qel_messaging_event(uid(99), {.kind = "connection_accepted"});  // unregistered: ignored
    auto e = endpoint_snapshot(quiet);
    EXPECT_EQ(e->counters.accepted_connections, 1u);
    EXPECT_TRUE(e->recent_events.empty());
    {
        auto held = MESSAGING_ENDPOINTS.lock_or_panic();
        std::thread([&] { record_qel_messaging_event(quiet, {.kind = "connection_accepted"}); }).join();
    }
    EXPECT_EQ(endpoint_snapshot(quiet)->counters.accepted_connections, 1u);
    remove_qel_messaging_endpoint(quiet);
}

TEST(MessagingTelemetry, SnapshotIsSortedByUnsignedIdBytes) {
    const auto high = uid(0xF0), low = uid(0x01);
    register_qel_messaging_endpoint(high, "a", true, std::nullopt);
    register_qel_messaging_endpoint(low, "b", true, std::nullopt);
    {
        auto guard = MESSAGING_ENDPOINTS.lock_or_panic();
        auto all = qel_messaging_telemetry_snapshot(*guard);
        std::vector<TelemetryUid> order;
        for (const auto& x : all)
            if (x.endpoint == high || x.endpoint == low) order.push_back(x.endpoint);
        EXPECT_EQ(order, (std::vector<TelemetryUid>{low, high}));
    }
    remove_qel_messaging_endpoint(high);
    remove_qel_messaging_endpoint(low);
}

// ---- Stream graph ------------------------------------------------------------------------------

TEST(StreamGraphTelemetry, LaneFiguresBeforeAnySnapshotMakeTheDefaultThenAFullPublicationReplacesIt) {
    in_fresh_process([] {
        publish_stream_graph_python_lane_telemetry(1, 2, 3, 4);
        {
            auto slot = STREAM_GRAPH_TELEMETRY.lock_or_panic();
            ASSERT_TRUE(slot->has_value());
            const auto& s = **slot;
            EXPECT_EQ(s.status, "not_started");
            EXPECT_EQ(s.policy.min_physical_rows, 100u);
            EXPECT_EQ(s.policy.dead_numerator, 3u);
            EXPECT_EQ(s.policy.dead_denominator, 10u);
            EXPECT_EQ(s.python_lane.queued_depth, 3u);
            EXPECT_EQ(s.python_lane.scheduler_errors_total, 4u);
        }
        StreamGraphTelemetrySnapshot full;
        full.status = "running";
        full.observed_at = 5;
        publish_stream_graph_telemetry(full);
        auto slot = STREAM_GRAPH_TELEMETRY.lock_or_panic();
        EXPECT_EQ((*slot)->status, "running");
        EXPECT_EQ((*slot)->python_lane.enqueued_total, 0u);
    });
}

// ---- Thread memory -----------------------------------------------------------------------------

TEST(ThreadMemoryTelemetry, HistoryKeepsTheLastTenPerThreadAndListsThreadsById) {
    ThreadMemoryHistoryMap histories;
    for (std::uint64_t seq = 1; seq <= 11; ++seq) apply_thread_memory_event(histories, {.thread_id = 5, .sequence = seq});
    apply_thread_memory_event(histories, {.thread_id = 2, .sequence = 1});
    auto threads = thread_memory_threads_from_events(histories);
    ASSERT_EQ(threads.size(), 2u);
    EXPECT_EQ(threads[0].id, 2u);
    ASSERT_EQ(threads[1].events.size(), 10u);
    EXPECT_EQ(threads[1].events.front().sequence, 2u);
    EXPECT_EQ(threads[1].events.back().sequence, 11u);
}

TEST(ThreadMemoryTelemetry, OffTakesNoIdOnTheUserCodeWorkerReportsAroundEachJob) {
    in_fresh_process([] {
        auto run_job = [] {
            auto r = run_async_blocking(run_user_code<int>("job", [] { return 1; }));
            ASSERT_TRUE(r.has_value());
        };
        run_job();
        maybe_report_thread_allocator_memory(ThreadMemoryReason::manual);
        EXPECT_EQ(NEXT_THREAD_MEMORY_ID.load(), 1u);  // nobody took an id while off
        EXPECT_FALSE(THREAD_MEMORY_EVENT_TX.get());   // nor started the collector

        EXPECT_EQ(set_thread_memory_reporting(true), 1u);
        for (int i = 0; i < 6; ++i) run_job();  // twelve reports from one thread
        std::vector<ThreadMemoryEvent> events;
        wait_until([&] {
            auto guard = THREAD_MEMORY_EVENTS.lock_or_panic();
            auto threads = thread_memory_threads_from_events(*guard);
            if (threads.size() != 1 || threads[0].events.size() < 10 || threads[0].events.back().sequence != 12)
                return false;
            events = threads[0].events;
            return true;
        });
        ASSERT_EQ(events.size(), 10u);
        EXPECT_EQ(events.front().sequence, 3u);
        for (std::size_t i = 0; i < events.size(); ++i) {
            EXPECT_EQ(events[i].thread_id, 1u);
            EXPECT_EQ(events[i].reason, i % 2 == 0 ? ThreadMemoryReason::user_code_start : ThreadMemoryReason::user_code_end);
            for (const AllocatorView& v : {events[i].shelf, events[i].scratch}) {
                if (v.present) {
                    EXPECT_LE(v.start, v.current);
                    EXPECT_LE(v.current, v.end);
                } else {
                    EXPECT_EQ(v.start + v.current + v.end, 0u);
                }
            }
        }
        // Off again: the worker's next jobs add nothing; on again, its count goes on.
        EXPECT_EQ(set_thread_memory_reporting(false), 2u);
        run_job();
        EXPECT_EQ(set_thread_memory_reporting(true), 3u);
        run_job();
        wait_until([&] {
            auto guard = THREAD_MEMORY_EVENTS.lock_or_panic();
            auto threads = thread_memory_threads_from_events(*guard);
            return threads.size() == 1 && threads[0].events.back().sequence == 14;
        });
        EXPECT_EQ(THREAD_MEMORY_EVENTS_DROPPED.load(), 0u);
    });
}

TEST(ThreadMemoryTelemetry, AllocatorSpansAreReadWithoutCreatingOrBorrowing) {
    namespace mem = qel::various::memory;
    std::thread([] {
        EXPECT_FALSE(mem::shelf_allocator_span_this_thread());  // never made here, and not made now
        EXPECT_FALSE(mem::shelf_allocator_span_this_thread());
        {
            auto shelf = mem::borrow_shelf_allocator();
            EXPECT_FALSE(mem::shelf_allocator_span_this_thread());  // borrowed for writing
        }
        auto span = mem::shelf_allocator_span_this_thread();
        ASSERT_TRUE(span);
        EXPECT_LE(span->start, span->current);
        EXPECT_LT(span->current, span->end);
    }).join();
}
