// The "RuntimeStatsSnapshot" entity: a self-describing report whose keys, kinds and order are the
// contract tools read. Every entity is unidentified; the "qel_messaging" and "qelnet" sections
// and what is inside them are dicts. Absent values are Nil (no key is ever left out); unsigned
// counts, ids, ages and waits are written as Int clamped at 2^63 - 1; times arrive as Unix
// milliseconds and are written as Time values. Each nested part is written in place on the
// parent's cursor, so the whole value is made in one pass on the shelf.
#include <cstring>
#include <limits>

#include "fx/runtime_interface/runtime_stats.hpp"
#include "layout_types/layout_handles_generated.hpp"
#include "qel_functions/times/unix_time_to_time.hpp"
#include "various/memory/builders.hpp"
#include "various/memory/entity_builders.hpp"

namespace qel::fx::runtime_interface {
namespace {

namespace mem = various::memory;
using mem::BufferControl;
using mem::WriteResult;
using std::string_view;

std::int64_t clamped(std::uint64_t v) {
    return v > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) ? std::numeric_limits<std::int64_t>::max()
                                                                                     : static_cast<std::int64_t>(v);
}
std::optional<std::int64_t> clamped(const std::optional<std::uint64_t>& v) {
    if (!v) return std::nullopt;
    return clamped(*v);
}

layout_types::Time_ time_of_millis(double millis) {
    layout_types::Time_ t;
    t.bytes[0] = static_cast<std::uint8_t>(layout_types::HeaderCode::Time);
    const std::int64_t ticks = qel_functions::times::unix_seconds_to_ticks(millis / 1000.0);
    std::memcpy(t.bytes.data() + 1, &ticks, 8);
    return t;
}
layout_types::Time_ time_of(std::uint64_t millis) { return time_of_millis(static_cast<double>(millis)); }
layout_types::Time_ time_of(unsigned __int128 millis) { return time_of_millis(static_cast<double>(millis)); }
std::optional<layout_types::Time_> time_of(const std::optional<std::uint64_t>& millis) {
    if (!millis) return std::nullopt;
    return time_of(*millis);
}

Any0_ uid_value(const runtime::TelemetryUid& uid) {
    std::array<std::uint8_t, 16> bytes = uid;
    bytes[0] = 33;  // an entity UID value, whatever the registry was handed
    return layout_types::qel_value_from_pointer_no_copy(bytes.data());
}
std::optional<Any0_> uid_value(const std::optional<runtime::TelemetryUid>& uid) {
    if (!uid) return std::nullopt;
    return uid_value(*uid);
}

std::optional<string_view> view(const std::optional<std::string>& s) {
    if (!s) return std::nullopt;
    return string_view(*s);
}

// An array whose members `each(element)` writes on the array's cursor, one per element.
template <class Range, class Each>
auto array_of(const Range& range, Each each) {
    return [&range, each](BufferControl bc) -> WriteResult {
        auto array = mem::ArrayMut(bc);
        for (const auto& element : range)
            array = std::move(array).append([&](BufferControl c) -> WriteResult { return each(element, c); });
        return std::move(array).finalize();
    };
}

auto capacity(const runtime::CapacitySnapshot& c) {
    return [&c](BufferControl bc) {
        return mem::EntityMut("Capacity", bc)
            .add_field("capacity", clamped(c.capacity))
            .add_field("used", clamped(c.used))
            .add_field("available", clamped(c.available))
            .finalize();
    };
}

auto diagnostics(TryLockState registry) {
    return [registry](BufferControl bc) {
        return mem::EntityMut("RuntimeDiagnostics", bc)
            .add_field("registry", runtime::registry_reading_name(registry))
            .add_field("coverage", string_view("partial"))
            .finalize();
    };
}

auto job_owner(const std::optional<runtime::JobOwner>& owner) {
    return [&owner](BufferControl bc) -> WriteResult {
        if (!owner) return mem::write_to_buf(mem::Nil{}, bc);
        return mem::EntityMut("JobOwner", bc).add_field("kind", owner->kind).add_field("id", string_view(owner->id)).finalize();
    };
}

WriteResult write_counters(const runtime::SchedulerCounters& c, BufferControl bc) {
    return mem::EntityMut("PythonExecutorCounters", bc)
        .add_field("submitted", clamped(c.submitted()))
        .add_field("waiting_admitted", clamped(c.waiting_admitted()))
        .add_field("waiting_admission_full", clamped(c.waiting_admission_full()))
        .add_field("started", clamped(c.started()))
        .add_field("completed", clamped(c.completed()))
        .add_field("start_deadline_exceeded", clamped(c.start_deadline_exceeded()))
        .add_field("backend_failed", clamped(c.backend_failed()))
        .finalize();
}

WriteResult write_python_executor(const runtime::UserCodeSchedulerStatsSnapshot& x, BufferControl bc) {
    const auto& q = x.queue;
    auto queue = [&q](BufferControl c) {
        return mem::EntityMut("PythonQueue", c)
            .add_field("discipline", q.discipline)
            .add_field("capacity", clamped(q.capacity))
            .add_field("used", clamped(q.used))
            .add_field("available", clamped(q.available))
            .add_field("oldest_wait_ms", clamped(q.oldest_wait_ms))
            .add_field("newest_wait_ms", clamped(q.newest_wait_ms))
            .add_field("samples", array_of(q.samples, [](const runtime::QueuedJobSnapshot& j, BufferControl e) {
                           return mem::EntityMut("QueuedPythonJob", e)
                               .add_field("id", clamped(j.id))
                               .add_field("kind", j.kind)
                               .add_field("label", string_view(j.label))
                               .add_field("wait_ms", clamped(j.wait_ms))
                               .add_field("start_deadline_wait_ms", clamped(j.start_deadline_wait_ms))
                               .add_field("owner", job_owner(j.owner))
                               .finalize();
                       }))
            .add_field("truncated", q.truncated)
            .finalize();
    };
    auto active_job = [&x](BufferControl c) -> WriteResult {
        if (!x.active_job) return mem::write_to_buf(mem::Nil{}, c);
        const auto& j = *x.active_job;
        return mem::EntityMut("ActivePythonJob", c)
            .add_field("id", clamped(j.id))
            .add_field("kind", j.kind)
            .add_field("label", string_view(j.label))
            .add_field("age_ms", clamped(j.age_ms))
            .add_field("owner", job_owner(j.owner))
            .finalize();
    };
    const auto& cf = x.config;
    auto config = [&cf](BufferControl c) {
        return mem::EntityMut("PythonExecutorConfig", c)
            .add_field("backend", cf.backend)
            .add_field("python_concurrency", clamped(cf.python_concurrency))
            .add_field("python_concurrency_source", cf.python_concurrency_source)
            .add_field("python_queue_limit", clamped(cf.python_queue_limit))
            .add_field("python_queue_limit_source", cf.python_queue_limit_source)
            .add_field("python_queue_start_timeout_ms", clamped(cf.python_queue_start_timeout_ms))
            .add_field("python_queue_start_timeout_source", cf.python_queue_start_timeout_source)
            .finalize();
    };
    auto errors = array_of(x.recent_errors, [](const runtime::SchedulerErrorSnapshot& e, BufferControl c) {
        return mem::EntityMut("PythonExecutorError", c)
            .add_field("observed_at", time_of(e.observed_at))
            .add_field("kind", e.kind)
            .add_field("label", string_view(e.label))
            .add_field("error", e.error)
            .add_field("waited_ms", clamped(e.waited_ms))
            .add_field("description", view(e.description))
            .finalize();
    });
    auto by_kind = array_of(x.by_kind, [](const runtime::SchedulerKindStatsSnapshot& k, BufferControl c) {
        return mem::EntityMut("PythonExecutorKindStats", c)
            .add_field("kind", string_view(k.kind))
            .add_field("counters", [&k](BufferControl d) { return write_counters(k.counters, d); })
            .finalize();
    });
    return mem::EntityMut("PythonExecutor", bc)
        .add_field("status", runtime::executor_status_name(x.status))
        .add_field("backend", x.backend)
        .add_field("python_concurrency", capacity(x.python_concurrency))
        .add_field("python_queue_capacity", capacity(x.python_queue_capacity))
        .add_field("queue", queue)
        .add_field("active_job", active_job)
        .add_field("config", config)
        .add_field("recent_errors", errors)
        .add_field("counters", [&x](BufferControl c) { return write_counters(x.counters, c); })
        .add_field("by_kind", by_kind)
        .add_field("diagnostics", diagnostics(x.by_kind_registry))
        .finalize();
}

WriteResult write_allocator(string_view type, const runtime::AllocatorView& v, BufferControl bc) {
    const std::uint64_t offset = v.current > v.start ? v.current - v.start : 0;
    const std::uint64_t size = v.end > v.start ? v.end - v.start : 0;
    return mem::EntityMut(type, bc)
        .add_field("present", v.present)
        .add_field("offset", clamped(offset))
        .add_field("size", clamped(size))
        .finalize();
}

WriteResult write_thread_memory(const ThreadMemoryReportingSnapshot& m, BufferControl bc) {
    auto threads = array_of(m.threads, [](const runtime::ThreadMemoryThreadEvents& t, BufferControl c) {
        auto events = array_of(t.events, [](const runtime::ThreadMemoryEvent& e, BufferControl d) {
            return mem::EntityMut("ThreadMemoryEvent", d)
                .add_field("thread_id", clamped(e.thread_id))
                .add_field("observed_at", time_of(e.observed_at))
                .add_field("sequence", clamped(e.sequence))
                .add_field("reason", runtime::thread_memory_reason_name(e.reason))
                .add_field("shelf", [&e](BufferControl f) { return write_allocator("ShelfAllocator", e.shelf, f); })
                .add_field("scratch", [&e](BufferControl f) { return write_allocator("ScratchAllocator", e.scratch, f); })
                .finalize();
        });
        return mem::EntityMut("ThreadMemoryThread", c)
            .add_field("id", clamped(t.id))
            .add_field("recent_events", events)
            .finalize();
    });
    return mem::EntityMut("ThreadMemoryReporting", bc)
        .add_field("enabled", m.enabled)
        .add_field("epoch", clamped(m.epoch))
        .add_field("status", runtime::registry_reading_name(m.status))
        .add_field("dropped_events", clamped(m.dropped_events))
        .add_field("thread_count", clamped(m.thread_count))
        .add_field("threads", threads)
        .finalize();
}

WriteResult write_runtime_threads(const RuntimeThreadsSnapshot& t, BufferControl bc) {
    auto threads = array_of(t.threads, [](const runtime::RuntimeThreadSnapshot& r, BufferControl c) {
        return mem::EntityMut("RuntimeThread", c)
            .add_field("id", clamped(r.id))
            .add_field("name", view(r.name))
            .add_field("debug_thread_id", string_view(r.debug_thread_id))
            .add_field("alive", r.alive)
            .add_field("started_at", time_of(r.started_at))
            .add_field("stopped_at", time_of(r.stopped_at))
            .add_field("start_count", clamped(r.start_count))
            .add_field("stop_count", clamped(r.stop_count))
            .finalize();
    });
    return mem::EntityMut("RuntimeThreads", bc)
        .add_field("status", runtime::registry_reading_name(t.status))
        .add_field("dropped_events", clamped(t.dropped_events))
        .add_field("thread_count", clamped(t.thread_count))
        .add_field("alive_count", clamped(t.alive_count))
        .add_field("threads", threads)
        .finalize();
}

WriteResult write_stream_graph(const runtime::StreamGraphTelemetrySnapshot& g, BufferControl bc) {
    auto lane = [&g](BufferControl c) {
        return mem::EntityMut("StreamGraphPythonLaneStats", c)
            .add_field("enqueued_total", clamped(g.python_lane.enqueued_total))
            .add_field("dequeued_total", clamped(g.python_lane.dequeued_total))
            .add_field("queued_depth", clamped(g.python_lane.queued_depth))
            .add_field("scheduler_errors_total", clamped(g.python_lane.scheduler_errors_total))
            .finalize();
    };
    auto policy = [&g](BufferControl c) {
        return mem::EntityMut("StreamGraphCompactionPolicy", c)
            .add_field("min_physical_rows", clamped(g.policy.min_physical_rows))
            .add_field("dead_numerator", clamped(g.policy.dead_numerator))
            .add_field("dead_denominator", clamped(g.policy.dead_denominator))
            .finalize();
    };
    auto tables = array_of(g.tables, [](const runtime::StreamGraphTableTelemetrySnapshot& t, BufferControl c) {
        return mem::EntityMut("StreamGraphTableStats", c)
            .add_field("name", t.name)
            .add_field("live_rows", clamped(t.live_rows))
            .add_field("physical_rows", clamped(t.physical_rows))
            .add_field("dead_rows", clamped(t.dead_rows))
            .add_field("dead_fraction_per_mille", static_cast<std::int64_t>(t.dead_fraction_per_mille))
            .add_field("compaction_eligible", t.compaction_eligible)
            .finalize();
    });
    return mem::EntityMut("StreamGraphRuntimeStats", bc)
        .add_field("status", g.status)
        .add_field("observed_at", time_of(g.observed_at))
        .add_field("active_bindings", clamped(g.active_bindings))
        .add_field("physical_rows", clamped(g.physical_rows))
        .add_field("dead_rows", clamped(g.dead_rows))
        .add_field("maybe_compact_queued", g.maybe_compact_queued)
        .add_field("maybe_compact_requested", clamped(g.maybe_compact_requested))
        .add_field("maybe_compact_run", clamped(g.maybe_compact_run))
        .add_field("compaction_count", clamped(g.compaction_count))
        .add_field("python_lane", lane)
        .add_field("policy", policy)
        .add_field("tables", tables)
        .finalize();
}

WriteResult write_messaging(const QelMessagingTelemetrySnapshot& m, BufferControl bc) {
    auto endpoints = array_of(m.endpoints, [](const runtime::QelMessagingEndpointTelemetrySnapshot& e, BufferControl c) {
        auto events = array_of(e.recent_events, [](const runtime::QelMessagingTelemetryEventSnapshot& v, BufferControl d) {
            return mem::DictMut(d)
                .insert(string_view("observed_at"), time_of(v.observed_at))
                .insert(string_view("sequence"), clamped(v.sequence))
                .insert(string_view("kind"), v.kind)
                .insert(string_view("session"), uid_value(v.session))
                .insert(string_view("phase_before"), v.phase_before)
                .insert(string_view("phase_after"), v.phase_after)
                .insert(string_view("record_size"), clamped(v.record_size))
                .insert(string_view("reason"), view(v.reason))
                .finalize();
        });
        const auto& k = e.counters;
        return mem::DictMut(c)
            .insert(string_view("endpoint"), uid_value(e.endpoint))
            .insert(string_view("role"), e.role)
            .insert(string_view("telemetry_enabled"), e.telemetry_enabled)
            .insert(string_view("max_clients"), clamped(e.max_clients))
            .insert(string_view("active_connections"), clamped(k.active_connections))
            .insert(string_view("accepted_connections"), clamped(k.accepted_connections))
            .insert(string_view("capacity_rejections"), clamped(k.capacity_rejections))
            .insert(string_view("transport_disconnects"), clamped(k.transport_disconnects))
            .insert(string_view("records_received"), clamped(k.records_received))
            .insert(string_view("records_sent"), clamped(k.records_sent))
            .insert(string_view("protocol_closures"), clamped(k.protocol_closures))
            .insert(string_view("dropped_events"), clamped(k.dropped_events))
            .insert(string_view("recent_events"), events)
            .finalize();
    });
    return mem::DictMut(bc)
        .insert(string_view("status"), runtime::registry_reading_name(m.status))
        .insert(string_view("endpoint_count"), clamped(m.endpoint_count))
        .insert(string_view("endpoints"), endpoints)
        .finalize();
}

WriteResult write_attachment(const QelNetAttachmentTelemetrySnapshot& a, BufferControl bc) {
    auto events = array_of(a.recent_events, [](const QelNetAttachmentEventSnapshot& e, BufferControl c) {
        return mem::DictMut(c)
            .insert(string_view("elapsed_ms"), clamped(e.elapsed_ms))
            .insert(string_view("kind"), string_view(e.kind))
            .insert(string_view("reason"), view(e.reason))
            .finalize();
    });
    return mem::DictMut(bc)
        .insert(string_view("attachment"), uid_value(a.attachment))
        .insert(string_view("kind"), string_view(a.kind))
        .insert(string_view("state"), string_view(a.state))
        .insert(string_view("endpoint"), uid_value(a.endpoint))
        .insert(string_view("peer"), uid_value(a.peer))
        .insert(string_view("telemetry_enabled"), a.telemetry_enabled)
        .insert(string_view("age_ms"), clamped(a.age_ms))
        .insert(string_view("last_transition"), string_view(a.last_transition))
        .insert(string_view("last_error"), view(a.last_error))
        .insert(string_view("recent_events"), events)
        .insert(string_view("dropped_events"), clamped(a.dropped_events))
        .finalize();
}

WriteResult write_qelnet(const QelNetTelemetrySnapshot& n, BufferControl bc) {
    auto attachments_of = [](const std::vector<QelNetAttachmentTelemetrySnapshot>& list) {
        return array_of(list, [](const QelNetAttachmentTelemetrySnapshot& a, BufferControl c) { return write_attachment(a, c); });
    };
    auto nodes = array_of(n.nodes, [&](const QelNetNodeTelemetrySnapshot& node, BufferControl c) {
        return mem::DictMut(c)
            .insert(string_view("node"), uid_value(node.node))
            .insert(string_view("identity"), uid_value(node.identity))
            .insert(string_view("parent"), uid_value(node.parent))
            .insert(string_view("attachment_count"), clamped(node.attachments.size()))
            .insert(string_view("attachments"), attachments_of(node.attachments))
            .finalize();
    });
    return mem::DictMut(bc)
        .insert(string_view("status"), n.status)
        .insert(string_view("node_count"), clamped(n.nodes.size()))
        .insert(string_view("nodes"), nodes)
        .insert(string_view("recently_closed_attachments"), attachments_of(n.recently_closed_attachments))
        .insert(string_view("truncated"), n.truncated)
        .finalize();
}

WriteResult write_active_invocations(const ActiveInvocationsSnapshot& a, BufferControl bc) {
    auto kinds = array_of(a.instrumented_kinds, [](runtime::InvocationKind k, BufferControl c) {
        return mem::write_to_buf(runtime::invocation_kind_name(k), c);
    });
    auto active = array_of(a.active, [](const runtime::ActiveInvocationSummary& s, BufferControl c) {
        const auto& t = s.texts;
        return mem::EntityMut("ActiveInvocation", c)
            .add_field("id", clamped(s.id))
            .add_field("kind", runtime::invocation_kind_name(s.kind))
            .add_field("label", string_view(t.label))
            .add_field("age_ms", clamped(s.age_ms))
            .add_field("server_id", view(t.server_id))
            .add_field("request_id", view(t.request_id))
            .add_field("method", view(t.method))
            .add_field("path", view(t.path))
            .add_field("host", view(t.host))
            .add_field("actor_id", view(t.actor_id))
            .add_field("message_hint", view(t.message_hint))
            .finalize();
    });
    return mem::EntityMut("ActiveInvocations", bc)
        .add_field("instrumented_kinds", kinds)
        .add_field("count", clamped(a.count))
        .add_field("slow_count", clamped(a.slow_count))
        .add_field("oldest_age_ms", clamped(a.oldest_age_ms))
        .add_field("active", active)
        .add_field("truncated", a.truncated)
        .finalize();
}

}  // namespace

// Writes one value on the calling thread's shelf and hands back its handle.
template <class Writer>
Any0_ on_shelf(Writer write) {
    auto bc = mem::get_buffer_control(mem::Shelf::Default);
    mem::write_into(bc, write);
    mem::finalize_allocation(bc);
    return layout_types::qel_value_from_pointer_no_copy(reinterpret_cast<const std::uint8_t*>(bc.start));
}

Any0_ scheduler_counters_to_entity(const runtime::SchedulerCounters& counters) {
    return on_shelf([&counters](BufferControl bc) { return write_counters(counters, bc); });
}

Any0_ qelnet_attachment_to_dict(const QelNetAttachmentTelemetrySnapshot& attachment) {
    return on_shelf([&attachment](BufferControl bc) { return write_attachment(attachment, bc); });
}

Any0_ runtime_stats_snapshot_to_entity(const RuntimeStatsSnapshot& snapshot) {
    return runtime_stats_snapshot_to_entity(snapshot, runtime::user_code_scheduler_stats_snapshot());
}

Any0_ runtime_stats_snapshot_to_entity(const RuntimeStatsSnapshot& s, const runtime::UserCodeSchedulerStatsSnapshot& executor) {
    const auto& rc = s.runtime_config;
    auto config = [&rc](BufferControl c) {
        return mem::EntityMut("RuntimeConfig", c)
            .add_field("cpu_count", clamped(rc.cpu_count))
            .add_field("infrastructure_threads", clamped(rc.infrastructure_threads))
            .add_field("infrastructure_threads_source", rc.infrastructure_threads_source)
            .add_field("offload_thread_limit", clamped(rc.offload_thread_limit))
            .add_field("offload_thread_limit_source", rc.offload_thread_limit_source)
            .finalize();
    };
    auto process = [&s](BufferControl c) { return mem::EntityMut("RuntimeProcess", c).add_field("pid", clamped(s.pid)).finalize(); };
    auto entity = mem::EntityMut("RuntimeStatsSnapshot", mem::Shelf::Default)
                      .add_field("schema_version", clamped(s.schema_version))
                      .add_field("status", overall_status(s.status_code, executor.status))
                      .add_field("observed_at", time_of(s.observed_at))
                      .add_field("process", process)
                      .add_field("runtime_config", config)
                      .add_field("active_invocations", [&s](BufferControl c) { return write_active_invocations(s.active_invocations, c); })
                      .add_field("python_executor", [&executor](BufferControl c) { return write_python_executor(executor, c); })
                      .add_field("thread_memory_reporting", [&s](BufferControl c) { return write_thread_memory(s.thread_memory_reporting, c); })
                      .add_field("runtime_threads", [&s](BufferControl c) { return write_runtime_threads(s.runtime_threads, c); })
                      .add_field("stream_graph", [&s](BufferControl c) { return write_stream_graph(s.stream_graph, c); })
                      .add_field("qel_messaging", [&s](BufferControl c) { return write_messaging(s.qel_messaging, c); })
                      .add_field("qelnet", [&s](BufferControl c) { return write_qelnet(s.qelnet, c); })
                      .add_field("diagnostics", diagnostics(s.diagnostics));
    return Any0_::from(std::move(entity).freeze());
}

}  // namespace qel::fx::runtime_interface
