#include "fx/runtime_interface/runtime_stats.hpp"

#include <unistd.h>

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <variant>

#include "fx/effect_dispatch/handler_convention.hpp"
#include "fx/runtime/async_runtime.hpp"
#include "layout_types/entity_fields.hpp"
#include "layout_types/inline_number.hpp"
#include "layout_types/layout_handles_generated.hpp"
#include "various/memory/builders.hpp"

namespace qel::fx::runtime_interface {
namespace {

using effect_dispatch::EffectRequest;

constexpr std::int64_t kMaxActiveLimit = 100;
constexpr std::int64_t kSlowAfterLimit = 86'400'000;  // one day in milliseconds

std::optional<__int128> integer_of(const Any0_& value) {
    auto i = value.narrow<layout_types::Int_>();
    if (!i) return std::nullopt;
    return i->to_i128();
}

// The range checks of one integer field: the error, or the value.
std::variant<Any0_, std::int64_t> bounded(const EffectRequest& request, std::string_view name, __int128 value,
                                          const Any0_& given, std::int64_t limit) {
    if (value < INT64_MIN || value > INT64_MAX)
        return request.error(fmt::format("'{}' must fit in a signed 64-bit integer", name));
    const auto v = static_cast<std::int64_t>(value);
    if (v < 0) return request.error(fmt::format("'{}' must be >= 0", name), {{"got_value", given}});
    if (v > limit)
        return request.error(fmt::format("'{}' must be <= {}", name, limit),
                             {{"got_value", given}, {"max_allowed", layout_types::int64_value(limit)}});
    return v;
}

// The peer network's owner does not exist in this build, so no default runtime can be running.
std::string_view peer_network_status() { return "idle"; }

}  // namespace

std::string_view overall_status(std::uint8_t status_code, runtime::ExecutorStatus executor) noexcept {
    if (status_code == 2) return "busy";
    if (status_code == 1) return "degraded";
    return executor == runtime::ExecutorStatus::ok ? "ok" : "degraded";
}

RuntimeStatsSnapshot gather_runtime_stats(const RuntimeStatsOptions& options) {
    RuntimeStatsSnapshot s;
    const auto reference = std::chrono::steady_clock::now();
    s.observed_at = runtime::unix_millis_now();

    // Each registry is tried once, and released before the next is tried.
    std::vector<runtime::InvocationRecord> records;
    {
        auto tried = runtime::ACTIVE_INVOCATIONS.try_lock();
        s.diagnostics = tried.state;
        if (tried.guard) {
            records.reserve((**tried.guard).size());
            for (const auto& [id, r] : **tried.guard) records.push_back(r);
        }
    }

    const auto cpu = runtime::available_parallelism();
    s.runtime_config.cpu_count = cpu.value_or(4);
    s.runtime_config.infrastructure_threads = runtime::parse_auto_or_positive_usize(
        "QEL_RUNTIME_INFRA_THREADS", runtime::default_infra_threads(runtime::available_parallelism()));
    s.runtime_config.infrastructure_threads_source = runtime::read_process_env("QEL_RUNTIME_INFRA_THREADS")
                                                         ? "env:QEL_RUNTIME_INFRA_THREADS"
                                                         : "default_auto";
    s.runtime_config.offload_thread_limit = runtime::parse_auto_or_positive_usize(
        "QEL_RUNTIME_OFFLOAD_THREAD_LIMIT", runtime::default_offload_thread_limit(runtime::available_parallelism()));
    s.runtime_config.offload_thread_limit_source = runtime::read_process_env("QEL_RUNTIME_OFFLOAD_THREAD_LIMIT")
                                                       ? "env:QEL_RUNTIME_OFFLOAD_THREAD_LIMIT"
                                                       : "default_auto";

    ActiveInvocationsSnapshot& a = s.active_invocations;
    auto summaries = runtime::summarize_active_invocations(records, reference);
    a.instrumented_kinds.assign(runtime::kInstrumentedInvocationKinds.begin(), runtime::kInstrumentedInvocationKinds.end());
    a.count = summaries.size();
    for (const auto& summary : summaries) {
        if (summary.age_ms >= static_cast<std::uint64_t>(options.slow_after_ms)) ++a.slow_count;
        a.oldest_age_ms = std::max(a.oldest_age_ms.value_or(0), summary.age_ms);
    }
    if (!options.include_active) {
        a.truncated = a.count > 0;
    } else {
        const auto keep = std::min<std::size_t>(summaries.size(), static_cast<std::size_t>(options.max_active));
        summaries.resize(keep);
        a.active = std::move(summaries);
        a.truncated = a.count > static_cast<std::uint64_t>(options.max_active);
    }

    ThreadMemoryReportingSnapshot& m = s.thread_memory_reporting;
    m.enabled = runtime::THREAD_MEMORY_REPORTING_ENABLED.load(std::memory_order_acquire);
    m.epoch = runtime::THREAD_MEMORY_REPORTING_EPOCH.load(std::memory_order_acquire);
    m.dropped_events = runtime::THREAD_MEMORY_EVENTS_DROPPED.load(std::memory_order_relaxed);
    {
        auto tried = runtime::THREAD_MEMORY_EVENTS.try_lock();
        m.status = tried.state;
        if (tried.guard) m.threads = runtime::thread_memory_threads_from_events(**tried.guard);
    }
    m.thread_count = m.threads.size();

    (void)runtime::runtime_thread_event_tx();  // the first report may start the collector
    RuntimeThreadsSnapshot& t = s.runtime_threads;
    t.dropped_events = runtime::RUNTIME_THREAD_EVENTS_DROPPED.load(std::memory_order_relaxed);
    {
        auto tried = runtime::RUNTIME_THREADS.try_lock();
        t.status = tried.state;
        if (tried.guard) t.threads = runtime::runtime_thread_records_to_snapshots(**tried.guard);
    }
    t.thread_count = t.threads.size();
    t.alive_count = static_cast<std::uint64_t>(std::count_if(t.threads.begin(), t.threads.end(), [](const auto& r) { return r.alive; }));

    {
        auto tried = runtime::STREAM_GRAPH_TELEMETRY.try_lock();
        if (!tried.guard) {
            s.stream_graph.status = "busy";
        } else if (**tried.guard) {
            s.stream_graph = ***tried.guard;
        } else if (tried.state == TryLockState::poisoned) {
            s.stream_graph.status = "poisoned";
        }
    }

    {
        auto tried = runtime::MESSAGING_ENDPOINTS.try_lock();
        s.qel_messaging.status = tried.state;
        if (tried.state == TryLockState::poisoned) {
            s.qel_messaging.endpoint_count = (**tried.guard).size();
        } else if (tried.state == TryLockState::ok) {
            s.qel_messaging.endpoints = runtime::qel_messaging_telemetry_snapshot(**tried.guard);
            s.qel_messaging.endpoint_count = s.qel_messaging.endpoints.size();
        }
    }

    s.qelnet.status = peer_network_status();

    if (s.diagnostics == TryLockState::poisoned) s.status_code = 1;
    else if (s.diagnostics == TryLockState::busy) s.status_code = 2;
    else s.status_code = a.slow_count > 0 ? 1 : 0;
    s.pid = static_cast<std::uint64_t>(::getpid());
    return s;
}

Any0_ runtime_stats_handler(const layout_types::Entity_& entity) {
    const EffectRequest request(entity, "RuntimeStats");
    RuntimeStatsOptions options;
    if (auto v = request.field("include_active")) {
        auto b = v->as<layout_types::Bool_>();
        if (!b) return request.wrong_kind("include_active", "a Bool", "Bool", *v);
        options.include_active = b->bytes[1] != 0;
    }
    auto max_active = request.field("max_active");
    std::optional<__int128> max_active_value;
    if (max_active) {
        max_active_value = integer_of(*max_active);
        if (!max_active_value) return request.wrong_kind("max_active", "an Int", "Int", *max_active);
    }
    auto slow_after = request.field("slow_after_ms");
    std::optional<__int128> slow_after_value;
    if (slow_after) {
        slow_after_value = integer_of(*slow_after);
        if (!slow_after_value) return request.wrong_kind("slow_after_ms", "an Int", "Int", *slow_after);
    }
    if (auto unexpected = request.unexpected_field({"include_active", "max_active", "slow_after_ms"})) return *unexpected;
    if (max_active_value) {
        auto r = bounded(request, "max_active", *max_active_value, *max_active, kMaxActiveLimit);
        if (auto* error = std::get_if<Any0_>(&r)) return *error;
        options.max_active = std::get<std::int64_t>(r);
    }
    if (slow_after_value) {
        auto r = bounded(request, "slow_after_ms", *slow_after_value, *slow_after, kSlowAfterLimit);
        if (auto* error = std::get_if<Any0_>(&r)) return *error;
        options.slow_after_ms = std::get<std::int64_t>(r);
    }
    const RuntimeStatsSnapshot snapshot = gather_runtime_stats(options);
    return runtime_stats_snapshot_to_entity(snapshot);
}

Any0_ set_thread_memory_reporting_handler(const layout_types::Entity_& entity) {
    const EffectRequest request(entity, "SetThreadMemoryReporting");
    if (auto fields = layout_types::entity_fields(entity)) {
        auto keys = fields->keys();
        while (auto key = keys.next()) {
            auto name = effect_dispatch::string_text(*key);
            if (!name || *name == "enabled") continue;
            return request.error(fmt::format(
                "Unexpected field '{}' in 'FX.SetThreadMemoryReporting'. Expected fields: ['enabled']", *name));
        }
    }
    auto value = request.field("enabled");
    if (!value) return request.required("enabled");
    auto b = value->as<layout_types::Bool_>();
    if (!b) return request.wrong_kind("enabled", "a Bool", "Bool", *value);
    const bool enabled = b->bytes[1] != 0;
    const std::uint64_t epoch = runtime::set_thread_memory_reporting(enabled);
    auto dict = various::memory::DictMut(various::memory::Shelf::Default)
                    .insert(std::string_view("kind"), std::string_view("thread_memory_reporting_config"))
                    .insert(std::string_view("enabled"), enabled)
                    .insert(std::string_view("epoch"), static_cast<std::int64_t>(std::min<std::uint64_t>(epoch, INT64_MAX)));
    return layout_types::to_any0(std::move(dict).freeze());
}

}  // namespace qel::fx::runtime_interface
