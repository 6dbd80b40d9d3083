#pragma once
// The runtime statistics effects. "FX.RuntimeStats" copies every telemetry registry without ever
// waiting for a lock (a busy registry is reported as "busy", a poisoned one as "poisoned") and
// answers with one "RuntimeStatsSnapshot" entity; "FX.SetThreadMemoryReporting" switches the
// per-thread memory reports on or off. Bad fields are answered with error values.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fx/runtime/telemetry.hpp"
#include "fx/runtime/telemetry_registries.hpp"
#include "fx/runtime/thread_memory_telemetry.hpp"
#include "fx/runtime/user_code_scheduler_stats.hpp"
#include "layout_types/any0.hpp"

namespace qel::fx::runtime_interface {

using kit::TryLockState;
using layout_types::Any0_;

struct RuntimeConfigSnapshot {
    std::uint64_t cpu_count = 0;
    std::uint64_t infrastructure_threads = 0;
    std::string_view infrastructure_threads_source;
    std::uint64_t offload_thread_limit = 0;
    std::string_view offload_thread_limit_source;
};

struct ActiveInvocationsSnapshot {
    std::vector<runtime::InvocationKind> instrumented_kinds;
    std::uint64_t count = 0;
    std::uint64_t slow_count = 0;
    std::optional<std::uint64_t> oldest_age_ms;
    std::vector<runtime::ActiveInvocationSummary> active;  // oldest first
    bool truncated = false;
};

struct ThreadMemoryReportingSnapshot {
    bool enabled = false;
    std::uint64_t epoch = 0;
    std::uint64_t dropped_events = 0;
    std::vector<runtime::ThreadMemoryThreadEvents> threads;
    std::uint64_t thread_count = 0;
    TryLockState status = TryLockState::ok;
};

struct RuntimeThreadsSnapshot {
    TryLockState status = TryLockState::ok;
    std::uint64_t dropped_events = 0;
    std::vector<runtime::RuntimeThreadSnapshot> threads;
    std::uint64_t thread_count = 0;
    std::uint64_t alive_count = 0;
};

struct QelMessagingTelemetrySnapshot {
    TryLockState status = TryLockState::ok;
    std::uint64_t endpoint_count = 0;
    std::vector<runtime::QelMessagingEndpointTelemetrySnapshot> endpoints;
};

struct QelNetAttachmentEventSnapshot {
    std::uint64_t elapsed_ms = 0;
    std::string kind;
    std::optional<std::string> reason;
};

struct QelNetAttachmentTelemetrySnapshot {
    runtime::TelemetryUid attachment{};
    std::string kind;
    std::string state;
    runtime::TelemetryUid endpoint{};
    std::optional<runtime::TelemetryUid> peer;
    bool telemetry_enabled = false;
    std::uint64_t age_ms = 0;
    std::string last_transition;
    std::optional<std::string> last_error;
    std::vector<QelNetAttachmentEventSnapshot> recent_events;
    std::uint64_t dropped_events = 0;
};

struct QelNetNodeTelemetrySnapshot {
    runtime::TelemetryUid node{};
    runtime::TelemetryUid identity{};
    std::optional<runtime::TelemetryUid> parent;
    std::vector<QelNetAttachmentTelemetrySnapshot> attachments;
};

struct QelNetTelemetrySnapshot {
    std::string_view status = "idle";  // or "running"
    std::vector<QelNetNodeTelemetrySnapshot> nodes;
    std::vector<QelNetAttachmentTelemetrySnapshot> recently_closed_attachments;
    bool truncated = false;
};

// The status code: 0 nothing wrong, 1 degraded (a slow invocation, or the invocation registry
// poisoned), 2 the invocation registry busy.
struct RuntimeStatsSnapshot {
    std::uint64_t schema_version = 1;
    std::uint8_t status_code = 0;
    std::uint64_t observed_at = 0;  // wall-clock milliseconds since the Unix epoch
    std::uint64_t pid = 0;
    RuntimeConfigSnapshot runtime_config;
    ActiveInvocationsSnapshot active_invocations;
    ThreadMemoryReportingSnapshot thread_memory_reporting;
    RuntimeThreadsSnapshot runtime_threads;
    runtime::StreamGraphTelemetrySnapshot stream_graph;
    QelMessagingTelemetrySnapshot qel_messaging;
    QelNetTelemetrySnapshot qelnet;
    TryLockState diagnostics = TryLockState::ok;  // the invocation registry's reading
};

struct RuntimeStatsOptions {
    bool include_active = true;
    std::int64_t max_active = 16;      // 0..100
    std::int64_t slow_after_ms = 1000;  // 0..86400000
};

// The record the handler hands to the writer, gathered now.
RuntimeStatsSnapshot gather_runtime_stats(const RuntimeStatsOptions& options);

// "ok", "degraded" or "busy" from the status code and the executor's own status.
std::string_view overall_status(std::uint8_t status_code, runtime::ExecutorStatus executor) noexcept;

// The "RuntimeStatsSnapshot" entity on the calling thread's shelf. Takes the scheduler's own
// statistics once; the entity type names go through the type store, whose refusal stops the
// thread.
Any0_ runtime_stats_snapshot_to_entity(const RuntimeStatsSnapshot& snapshot);
// Same, with the scheduler's statistics given (tests fix them).
Any0_ runtime_stats_snapshot_to_entity(const RuntimeStatsSnapshot& snapshot,
                                       const runtime::UserCodeSchedulerStatsSnapshot& executor);

Any0_ scheduler_counters_to_entity(const runtime::SchedulerCounters& counters);
Any0_ qelnet_attachment_to_dict(const QelNetAttachmentTelemetrySnapshot& attachment);

// The effect handlers.
Any0_ runtime_stats_handler(const layout_types::Entity_& entity);
Any0_ set_thread_memory_reporting_handler(const layout_types::Entity_& entity);

}  // namespace qel::fx::runtime_interface
