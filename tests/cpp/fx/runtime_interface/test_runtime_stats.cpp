#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "../runtime/fresh_process.hpp"
#include "fx/effect_dispatch/run_effect.hpp"
#include "fx/runtime/async_runtime.hpp"
#include "fx/runtime_interface/runtime_stats.hpp"
#include "fx/type_store_manager/builtin_entity_types.hpp"
#include "fx/type_store_manager/entity_type_encoding.hpp"
#include "kit/async/async.hpp"
#include "layout_types/any1.hpp"
#include "layout_types/container_walkers.hpp"
#include "layout_types/entity_fields.hpp"
#include "layout_types/inline_number.hpp"
#include "various/memory/builders.hpp"
#include "various/memory/entity_builders.hpp"

namespace qel::fx::runtime_interface {
namespace {

namespace mem = various::memory;
namespace tsm = type_store_manager;
using layout_types::Any0_;
using namespace std::chrono_literals;
using qel::testing_support::in_fresh_process;

// The report's entity type names are no built-in names: fix a token for each, as a parent
// process would.
std::expected<tsm::EntityTypeToken, std::string> report_resolver(std::string_view name) {
    std::uint64_t h = 1469598103934665603ull;
    for (unsigned char c : name) h = (h ^ c) * 1099511628211ull;
    tsm::EntityTypeToken t{};
    for (int i = 0; i < 5; ++i) t[i] = static_cast<std::uint8_t>(h >> (8 * i));
    return t;
}

class RuntimeStatsEffects : public ::testing::Test {
protected:
    void SetUp() override { tsm::install_encoding_resolver(&report_resolver); }
    void TearDown() override { tsm::install_encoding_resolver(nullptr); }
};

mem::EntityToken token_of(std::string_view name) { return tsm::builtin_entity_type_token(name).value(); }

// Runs the effect through the built-in table, fields given as (name, value) pairs.
Any0_ run(std::string_view effect, std::initializer_list<std::pair<std::string_view, Any0_>> fields = {}) {
    auto start = mem::FXInstanceMut(token_of(effect), mem::Shelf::Default);
    if (fields.size() == 0) return effect_dispatch::run_fx_instance(std::move(start).freeze());
    auto it = fields.begin();
    auto built = std::move(start).add_field(it->first, it->second);
    for (++it; it != fields.end(); ++it) built = std::move(built).add_field(it->first, it->second);
    return effect_dispatch::run_fx_instance(std::move(built).freeze());
}

Any0_ boolean(bool b) { return layout_types::inline_number<std::uint8_t>(static_cast<std::uint8_t>(layout_types::HeaderCode::Bool), b); }
Any0_ i64(std::int64_t v) { return layout_types::int64_value(v); }
Any0_ u64(std::uint64_t v) { return layout_types::uint64_value(v); }
Any0_ i8(std::int8_t v) { return layout_types::inline_number<std::int8_t>(9, v); }
Any0_ i128(__int128 v) { return layout_types::inline_number<__int128>(static_cast<std::uint8_t>(layout_types::HeaderCode::Int128), v); }
Any0_ f64(double v) { return layout_types::inline_number<double>(16, v); }
Any0_ str(std::string_view s) { return layout_types::to_any0(layout_types::String_::new_(s)); }

std::vector<std::pair<std::string, Any0_>> pairs_of(const Any0_& v) {
    std::optional<layout_types::Dict_> d;
    if (auto e = v.to_Entity()) d = layout_types::entity_fields(*e);
    else d = v.narrow<layout_types::Dict_>();
    std::vector<std::pair<std::string, Any0_>> out;
    if (!d) return out;
    auto items = d->items();
    while (auto p = items.next()) out.emplace_back(std::string(p->first.narrow<layout_types::String_>()->as_str()), p->second);
    return out;
}

std::vector<std::string> keys_of(const Any0_& v) {
    std::vector<std::string> k;
    for (auto& [key, value] : pairs_of(v)) k.push_back(key);
    return k;
}

// The value at a dotted path of field names.
Any0_ at(Any0_ v, std::string_view path) {
    while (!path.empty()) {
        const auto dot = path.find('.');
        const std::string_view key = path.substr(0, dot);
        bool found = false;
        for (auto& [k, value] : pairs_of(v))
            if (k == key) {
                v = value;
                found = true;
                break;
            }
        if (!found) ADD_FAILURE() << "no field " << key;
        path = dot == std::string_view::npos ? std::string_view() : path.substr(dot + 1);
    }
    return v;
}

std::string text(const Any0_& v) {
    if (auto s = v.narrow<layout_types::String_>()) return std::string(s->as_str());
    return layout_types::pretty_print_form(v);
}
std::string text_at(const Any0_& v, std::string_view path) { return text(at(v, path)); }

std::string error_field(const Any0_& error, std::string_view key) {
    auto e = error.as<layout_types::ErrorWithoutUID_>();
    if (!e) return "<not an error>";
    auto f = e->get(key);
    return f ? text(*f) : "<none>";
}

std::vector<std::uint8_t> bytes(const Any0_& v) {
    auto b = v.to_bytes();
    return {b.begin(), b.end()};
}

std::size_t length(const Any0_& v) { return layout_types::to_vec(*v.narrow<layout_types::Array_>()).size(); }

// ---- FX.SetThreadMemoryReporting ---------------------------------------------------------------

TEST_F(RuntimeStatsEffects, SwitchingReportingAnswersTheConfigDictWithARisingEpoch) {
    in_fresh_process([] {
        const Any0_ on = run("SetThreadMemoryReporting", {{"enabled", boolean(true)}});
        EXPECT_EQ(keys_of(on), (std::vector<std::string>{"kind", "enabled", "epoch"}));
        EXPECT_EQ(text_at(on, "kind"), "thread_memory_reporting_config");
        EXPECT_EQ(bytes(at(on, "enabled")), bytes(boolean(true)));
        EXPECT_EQ(bytes(at(on, "epoch")), bytes(i64(1)));
        EXPECT_TRUE(runtime::THREAD_MEMORY_REPORTING_ENABLED.load());
        const Any0_ off = run("SetThreadMemoryReporting", {{"enabled", boolean(false)}});
        EXPECT_EQ(bytes(at(off, "enabled")), bytes(boolean(false)));
        EXPECT_EQ(bytes(at(off, "epoch")), bytes(i64(2)));
        EXPECT_FALSE(runtime::THREAD_MEMORY_REPORTING_ENABLED.load());
    });
}

TEST_F(RuntimeStatsEffects, SwitchingReportingRefusesBadFieldsAndChangesNothing) {
    const std::uint64_t epoch = runtime::THREAD_MEMORY_REPORTING_EPOCH.load();
    const bool enabled = runtime::THREAD_MEMORY_REPORTING_ENABLED.load();
    struct Case {
        std::vector<std::pair<std::string_view, Any0_>> fields;
        std::string description;
        std::string expected_type;
    };
    const std::vector<Case> cases = {
        {{}, "'enabled' is required in 'FX.SetThreadMemoryReporting(enabled=...)'", "<none>"},
        {{{"x", boolean(true)}, {"enabled", boolean(true)}},
         "Unexpected field 'x' in 'FX.SetThreadMemoryReporting'. Expected fields: ['enabled']", "<none>"},
        // The unexpected field is found before `enabled` is looked at.
        {{{"enabled", i64(1)}, {"y", i64(1)}},
         "Unexpected field 'y' in 'FX.SetThreadMemoryReporting'. Expected fields: ['enabled']", "<none>"},
        {{{"enabled", i64(1)}}, "'enabled' must be a Bool in 'FX.SetThreadMemoryReporting(enabled=...)'", "Bool"},
        {{{"enabled", str("yes")}}, "'enabled' must be a Bool in 'FX.SetThreadMemoryReporting(enabled=...)'", "Bool"},
    };
    for (const auto& c : cases) {
        auto start = mem::FXInstanceMut(token_of("SetThreadMemoryReporting"), mem::Shelf::Default);
        Any0_ result;
        if (c.fields.empty()) {
            result = effect_dispatch::run_fx_instance(std::move(start).freeze());
        } else {
            auto b = std::move(start).add_field(c.fields[0].first, c.fields[0].second);
            for (std::size_t i = 1; i < c.fields.size(); ++i) b = std::move(b).add_field(c.fields[i].first, c.fields[i].second);
            result = effect_dispatch::run_fx_instance(std::move(b).freeze());
        }
        EXPECT_EQ(error_field(result, "description"), c.description);
        EXPECT_EQ(error_field(result, "expected_type"), c.expected_type);
        if (c.expected_type == "Bool")
            EXPECT_EQ(error_field(result, "got_type"), c.fields[0].second.narrow<layout_types::String_>() ? "String" : "Int");
    }
    EXPECT_EQ(runtime::THREAD_MEMORY_REPORTING_EPOCH.load(), epoch);
    EXPECT_EQ(runtime::THREAD_MEMORY_REPORTING_ENABLED.load(), enabled);
}

// ---- FX.RuntimeStats: validation ---------------------------------------------------------------

TEST_F(RuntimeStatsEffects, RuntimeStatsChecksItsFieldsInOrder) {
    const std::string unexpected = "Unexpected field 'extra' in 'FX.RuntimeStats'. Expected fields: ";
    struct Case {
        std::vector<std::pair<std::string_view, Any0_>> fields;
        std::string description;
        std::string expected_type = "<none>";
        std::string max_allowed = "<none>";
        std::string got_value = "<none>";
    };
    const std::vector<Case> cases = {
        // Type checks come before the unexpected field, the range checks after it.
        {{{"include_active", i64(1)}, {"extra", i64(0)}}, "'include_active' must be a Bool in 'FX.RuntimeStats(include_active=...)'", "Bool", "<none>", "1"},
        {{{"extra", i64(0)}, {"max_active", f64(1.5)}}, "'max_active' must be an Int in 'FX.RuntimeStats(max_active=...)'", "Int", "<none>", "1.5"},
        {{{"slow_after_ms", str("1")}}, "'slow_after_ms' must be an Int in 'FX.RuntimeStats(slow_after_ms=...)'", "Int", "<none>", "1"},
        {{{"extra", i64(0)}, {"max_active", i64(500)}}, "<unexpected>"},
        {{{"max_active", i64(101)}}, "'max_active' must be <= 100", "<none>", "100", "101"},
        {{{"max_active", u64(1ull << 63)}}, "'max_active' must fit in a signed 64-bit integer"},
        {{{"max_active", i128(-(static_cast<__int128>(1) << 70))}}, "'max_active' must fit in a signed 64-bit integer"},
        {{{"max_active", i8(-3)}}, "'max_active' must be >= 0", "<none>", "<none>", "-3"},
        {{{"slow_after_ms", i64(86'400'001)}}, "'slow_after_ms' must be <= 86400000", "<none>", "86400000", "86400001"},
        {{{"slow_after_ms", i64(-1)}}, "'slow_after_ms' must be >= 0", "<none>", "<none>", "-1"},
    };
    for (const auto& c : cases) {
        auto b = mem::FXInstanceMut(token_of("RuntimeStats"), mem::Shelf::Default).add_field(c.fields[0].first, c.fields[0].second);
        for (std::size_t i = 1; i < c.fields.size(); ++i) b = std::move(b).add_field(c.fields[i].first, c.fields[i].second);
        const Any0_ result = effect_dispatch::run_fx_instance(std::move(b).freeze());
        const std::string d = error_field(result, "description");
        if (c.description == "<unexpected>") {
            // The set of accepted names has no fixed order: compare its members.
            ASSERT_EQ(d.rfind(unexpected, 0), 0u) << d;
            std::string set = d.substr(unexpected.size());
            for (std::string_view name : {"\"include_active\"", "\"max_active\"", "\"slow_after_ms\""})
                EXPECT_NE(set.find(name), std::string::npos) << set;
            EXPECT_EQ(set.size(), std::string("{\"include_active\", \"max_active\", \"slow_after_ms\"}").size());
            continue;
        }
        EXPECT_EQ(d, c.description);
        EXPECT_EQ(error_field(result, "expected_type"), c.expected_type) << d;
        EXPECT_EQ(error_field(result, "max_allowed"), c.max_allowed) << d;
        EXPECT_EQ(error_field(result, "got_value"), c.got_value) << d;
    }
}

TEST_F(RuntimeStatsEffects, BoundsThemselvesAreAccepted) {
    for (auto fields : {std::pair{"max_active", i64(100)}, std::pair{"slow_after_ms", i64(86'400'000)}, std::pair{"max_active", i8(0)}}) {
        const Any0_ r = run("RuntimeStats", {{fields.first, fields.second}});
        EXPECT_EQ(text_at(r, "schema_version"), "1");
    }
}

// ---- FX.RuntimeStats: the report ---------------------------------------------------------------

TEST_F(RuntimeStatsEffects, NothingRunningGivesTheFullReportInItsOrder) {
    in_fresh_process([] {
        tsm::install_encoding_resolver(&report_resolver);
        ::unsetenv("QEL_PYTHON_QUEUE_LIMIT");
        const Any0_ r = run("RuntimeStats");
        EXPECT_EQ(keys_of(r), (std::vector<std::string>{"schema_version", "status", "observed_at", "process", "runtime_config",
                                                        "active_invocations", "python_executor", "thread_memory_reporting",
                                                        "runtime_threads", "stream_graph", "qel_messaging", "qelnet", "diagnostics"}));
        EXPECT_EQ(bytes(at(r, "schema_version")), bytes(i64(1)));
        EXPECT_EQ(text_at(r, "status"), "ok");
        EXPECT_EQ(keys_of(at(r, "process")), std::vector<std::string>{"pid"});
        EXPECT_EQ(text_at(r, "process.pid"), std::to_string(::getpid()));
        EXPECT_EQ(keys_of(at(r, "runtime_config")),
                  (std::vector<std::string>{"cpu_count", "infrastructure_threads", "infrastructure_threads_source",
                                            "offload_thread_limit", "offload_thread_limit_source"}));
        EXPECT_EQ(keys_of(at(r, "active_invocations")),
                  (std::vector<std::string>{"instrumented_kinds", "count", "slow_count", "oldest_age_ms", "active", "truncated"}));
        std::vector<std::string> kinds;
        for (const auto& k : layout_types::to_vec(*at(r, "active_invocations.instrumented_kinds").narrow<layout_types::Array_>()))
            kinds.push_back(text(layout_types::to_Any0(k)));
        EXPECT_EQ(kinds, (std::vector<std::string>{"http_handler", "websocket_callback", "websocket_fallback_handler", "actor_message"}));
        EXPECT_EQ(text_at(r, "active_invocations.count"), "0");
        EXPECT_EQ(text_at(r, "active_invocations.oldest_age_ms"), text(Any0_(layout_types::inline_number<std::uint8_t>(7, 0))));
        EXPECT_EQ(length(at(r, "active_invocations.active")), 0u);
        EXPECT_EQ(keys_of(at(r, "python_executor")),
                  (std::vector<std::string>{"status", "backend", "python_concurrency", "python_queue_capacity", "queue",
                                            "active_job", "config", "recent_errors", "counters", "by_kind", "diagnostics"}));
        EXPECT_EQ(text_at(r, "python_executor.status"), "ok");
        EXPECT_EQ(at(r, "python_executor.active_job").to_bytes()[0], 7);  // Nil
        EXPECT_EQ(at(r, "python_executor.queue.oldest_wait_ms").to_bytes()[0], 7);
        EXPECT_EQ(at(r, "python_executor.queue.newest_wait_ms").to_bytes()[0], 7);
        EXPECT_EQ(keys_of(at(r, "python_executor.queue")),
                  (std::vector<std::string>{"discipline", "capacity", "used", "available", "oldest_wait_ms", "newest_wait_ms",
                                            "samples", "truncated"}));
        EXPECT_EQ(keys_of(at(r, "python_executor.config")),
                  (std::vector<std::string>{"backend", "python_concurrency", "python_concurrency_source", "python_queue_limit",
                                            "python_queue_limit_source", "python_queue_start_timeout_ms",
                                            "python_queue_start_timeout_source"}));
        EXPECT_EQ(text_at(r, "python_executor.config.python_queue_limit"), "512");
        EXPECT_EQ(keys_of(at(r, "python_executor.counters")),
                  (std::vector<std::string>{"submitted", "waiting_admitted", "waiting_admission_full", "started", "completed",
                                            "start_deadline_exceeded", "backend_failed"}));
        EXPECT_EQ(keys_of(at(r, "python_executor.python_concurrency")), (std::vector<std::string>{"capacity", "used", "available"}));
        EXPECT_EQ(keys_of(at(r, "python_executor.diagnostics")), (std::vector<std::string>{"registry", "coverage"}));
        EXPECT_EQ(keys_of(at(r, "thread_memory_reporting")),
                  (std::vector<std::string>{"enabled", "epoch", "status", "dropped_events", "thread_count", "threads"}));
        EXPECT_EQ(keys_of(at(r, "runtime_threads")),
                  (std::vector<std::string>{"status", "dropped_events", "thread_count", "alive_count", "threads"}));
        EXPECT_EQ(keys_of(at(r, "stream_graph")),
                  (std::vector<std::string>{"status", "observed_at", "active_bindings", "physical_rows", "dead_rows",
                                            "maybe_compact_queued", "maybe_compact_requested", "maybe_compact_run",
                                            "compaction_count", "python_lane", "policy", "tables"}));
        EXPECT_EQ(text_at(r, "stream_graph.status"), "not_started");
        EXPECT_EQ(at(r, "stream_graph.observed_at").to_bytes()[0], 7);
        EXPECT_EQ(text_at(r, "stream_graph.policy.min_physical_rows"), "100");
        EXPECT_EQ(text_at(r, "stream_graph.policy.dead_numerator"), "3");
        EXPECT_EQ(text_at(r, "stream_graph.policy.dead_denominator"), "10");
        EXPECT_EQ(keys_of(at(r, "qel_messaging")), (std::vector<std::string>{"status", "endpoint_count", "endpoints"}));
        EXPECT_EQ(keys_of(at(r, "qelnet")),
                  (std::vector<std::string>{"status", "node_count", "nodes", "recently_closed_attachments", "truncated"}));
        EXPECT_EQ(text_at(r, "qelnet.status"), "idle");
        EXPECT_EQ(length(at(r, "qelnet.nodes")), 0u);
        EXPECT_EQ(text_at(r, "qelnet.truncated"), text(boolean(false)));
        EXPECT_EQ(text_at(r, "diagnostics.registry"), "ok");
        EXPECT_EQ(text_at(r, "diagnostics.coverage"), "partial");
        tsm::install_encoding_resolver(nullptr);
    });
}

TEST_F(RuntimeStatsEffects, ARunningPythonJobDegradesTheReport) {
    in_fresh_process([] {
        tsm::install_encoding_resolver(&report_resolver);
        std::promise<void> release;
        std::shared_future<void> gate = release.get_future().share();
        auto done = std::make_shared<std::promise<void>>();
        auto finished = done->get_future();
        auto work = [gate] { gate.wait(); };
        // The spec and the job are parameters: GCC 12 destroys a temporary inside a co_await
        // expression twice.
        (void)kit::spawn(runtime::SHARED_RUNTIME->executor(),
                         [](runtime::EvalJobSpec spec, decltype(work) job, std::shared_ptr<std::promise<void>> d)
                             -> kit::Task<void> {
                             (void)co_await runtime::submit<void>(std::move(spec), std::move(job));
                             d->set_value();
                         }(runtime::EvalJobSpec{"held", std::nullopt, "python", std::nullopt}, work, done));
        for (int i = 0; i < 5000 && !runtime::user_code_scheduler_stats_snapshot().active_job; ++i) std::this_thread::sleep_for(1ms);
        const Any0_ r = run("RuntimeStats");
        EXPECT_EQ(text_at(r, "python_executor.status"), "concurrency_full");
        EXPECT_EQ(text_at(r, "status"), "degraded");
        EXPECT_EQ(text_at(r, "python_executor.active_job.label"), "held");
        EXPECT_EQ(at(r, "python_executor.active_job.owner").to_bytes()[0], 7);
        EXPECT_EQ(text_at(r, "python_executor.python_concurrency.used"), "1");
        release.set_value();
        finished.wait();  // the process must not end under a running job
    });
}

TEST_F(RuntimeStatsEffects, InvocationsAreListedCutAndCountedAsSlow) {
    auto first = runtime::start_invocation("first", {.method = std::string_view("GET")}, runtime::InvocationKind::http_handler);
    auto second = runtime::start_invocation("second", {}, runtime::InvocationKind::actor_message);
    {
        const Any0_ r = run("RuntimeStats", {{"max_active", i64(0)}});
        EXPECT_EQ(length(at(r, "active_invocations.active")), 0u);
        EXPECT_EQ(text_at(r, "active_invocations.truncated"), text(boolean(true)));
        EXPECT_EQ(text_at(r, "active_invocations.slow_count"), "0");
    }
    {
        const Any0_ r = run("RuntimeStats", {{"slow_after_ms", i64(0)}, {"include_active", boolean(true)}});
        EXPECT_EQ(text_at(r, "status"), "degraded");  // every running invocation counts as slow
        EXPECT_EQ(text_at(r, "active_invocations.count"), text_at(r, "active_invocations.slow_count"));
        EXPECT_EQ(text_at(r, "active_invocations.truncated"), text(boolean(false)));
        bool seen = false;
        for (const auto& element : layout_types::to_vec(*at(r, "active_invocations.active").narrow<layout_types::Array_>())) {
            const Any0_ inv = layout_types::to_Any0(element);
            EXPECT_EQ(keys_of(inv), (std::vector<std::string>{"id", "kind", "label", "age_ms", "server_id", "request_id", "method",
                                                              "path", "host", "actor_id", "message_hint"}));
            if (text_at(inv, "label") != "second") continue;
            seen = true;
            EXPECT_EQ(text_at(inv, "kind"), "actor_message");
            for (std::string_view k : {"server_id", "request_id", "method", "path", "host", "actor_id", "message_hint"})
                EXPECT_EQ(at(inv, k).to_bytes()[0], 7) << k;
        }
        EXPECT_TRUE(seen);
    }
    {
        const Any0_ r = run("RuntimeStats", {{"include_active", boolean(false)}});
        EXPECT_EQ(length(at(r, "active_invocations.active")), 0u);
        EXPECT_EQ(text_at(r, "active_invocations.truncated"), text(boolean(true)));
    }
}

TEST_F(RuntimeStatsEffects, ARegistryHeldElsewhereIsBusyAndNeverWaitedFor) {
    auto held = runtime::ACTIVE_INVOCATIONS.lock_or_panic();
    auto stream = runtime::STREAM_GRAPH_TELEMETRY.lock_or_panic();
    std::thread([] {
        tsm::install_encoding_resolver(&report_resolver);
        const Any0_ r = run("RuntimeStats");
        EXPECT_EQ(text_at(r, "status"), "busy");
        EXPECT_EQ(text_at(r, "diagnostics.registry"), "busy");
        EXPECT_EQ(text_at(r, "active_invocations.count"), "0");
        EXPECT_EQ(text_at(r, "stream_graph.status"), "busy");
        EXPECT_EQ(text_at(r, "stream_graph.policy.min_physical_rows"), "100");
    }).join();
}

TEST_F(RuntimeStatsEffects, WriterClampsAndWritesAbsentValuesAsNil) {
    RuntimeStatsSnapshot s;
    s.active_invocations.count = 1;
    s.active_invocations.oldest_age_ms = UINT64_MAX;
    runtime::ActiveInvocationSummary a;
    a.id = UINT64_MAX;
    a.age_ms = UINT64_MAX;
    a.texts.label = "x";
    s.active_invocations.active.push_back(a);
    runtime::RuntimeThreadSnapshot alive;
    alive.id = 1;
    alive.debug_thread_id = "ThreadId(1)";
    alive.alive = true;
    alive.started_at = 1000;
    runtime::RuntimeThreadSnapshot stopped = alive;
    stopped.id = 2;
    stopped.alive = false;
    stopped.stopped_at = 2000;
    s.runtime_threads.threads = {alive, stopped};
    runtime::TelemetryUid endpoint{};
    endpoint[15] = 9;
    s.qel_messaging.endpoints.push_back({.endpoint = endpoint, .role = "server", .recent_events = {{.sequence = 1, .kind = "record_sent"}}});
    runtime::UserCodeSchedulerStatsSnapshot executor;
    executor.counters.values[runtime::kSubmitted] = UINT64_MAX;
    const Any0_ r = runtime_stats_snapshot_to_entity(s, executor);
    const std::string max = "9223372036854775807";
    EXPECT_EQ(text_at(r, "active_invocations.oldest_age_ms"), max);
    const Any0_ inv = layout_types::to_Any0(layout_types::to_vec(*at(r, "active_invocations.active").narrow<layout_types::Array_>())[0]);
    EXPECT_EQ(text_at(inv, "id"), max);
    EXPECT_EQ(text_at(inv, "age_ms"), max);
    EXPECT_EQ(text_at(r, "python_executor.counters.submitted"), max);
    auto threads = layout_types::to_vec(*at(r, "runtime_threads.threads").narrow<layout_types::Array_>());
    ASSERT_EQ(threads.size(), 2u);
    EXPECT_EQ(at(layout_types::to_Any0(threads[0]), "stopped_at").to_bytes()[0], 7);
    EXPECT_EQ(at(layout_types::to_Any0(threads[1]), "stopped_at").to_bytes()[0],
              static_cast<std::uint8_t>(layout_types::HeaderCode::Time));
    auto endpoints = layout_types::to_vec(*at(r, "qel_messaging.endpoints").narrow<layout_types::Array_>());
    ASSERT_EQ(endpoints.size(), 1u);
    const Any0_ e = layout_types::to_Any0(endpoints[0]);
    EXPECT_EQ(keys_of(e), (std::vector<std::string>{"endpoint", "role", "telemetry_enabled", "max_clients", "active_connections",
                                                    "accepted_connections", "capacity_rejections", "transport_disconnects",
                                                    "records_received", "records_sent", "protocol_closures", "dropped_events",
                                                    "recent_events"}));
    EXPECT_EQ(at(e, "endpoint").to_bytes()[0], 33);  // an entity UID
    auto events = layout_types::to_vec(*at(e, "recent_events").narrow<layout_types::Array_>());
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(keys_of(layout_types::to_Any0(events[0])),
              (std::vector<std::string>{"observed_at", "sequence", "kind", "session", "phase_before", "phase_after",
                                        "record_size", "reason"}));
}

TEST_F(RuntimeStatsEffects, NestedRecordsKeepTheirFieldOrder) {
    RuntimeStatsSnapshot s;
    runtime::ThreadMemoryEvent event;
    event.thread_id = 1;
    event.sequence = 1;
    event.reason = runtime::ThreadMemoryReason::user_code_end;
    event.shelf = {true, 1000, 1400, 9000};
    event.scratch = {true, 50, 10, 40};  // positions before the start count as 0
    s.thread_memory_reporting.threads.push_back({1, {event}});
    runtime::RuntimeThreadSnapshot thread;
    thread.id = 3;
    s.runtime_threads.threads.push_back(thread);
    s.stream_graph.tables.push_back({.name = "rows", .dead_fraction_per_mille = 250});
    runtime::UserCodeSchedulerStatsSnapshot executor;
    executor.active_job = runtime::ActiveJobSnapshot{"running", runtime::JobOwner{"a-1", "actor"}, "python", 4, 12};
    executor.queue.samples.push_back({"waiting", std::nullopt, "python", 5, 3, 100});
    executor.recent_errors.push_back({std::nullopt, "python", "waiting_admission_full", 1000, "refused", std::nullopt});
    executor.by_kind.push_back({"python", {}});
    const Any0_ r = runtime_stats_snapshot_to_entity(s, executor);
    auto first = [&](std::string_view path) {
        return layout_types::to_Any0(layout_types::to_vec(*at(r, path).narrow<layout_types::Array_>()).at(0));
    };
    using Keys = std::vector<std::string>;
    const Any0_ tm = first("thread_memory_reporting.threads");
    EXPECT_EQ(keys_of(tm), (Keys{"id", "recent_events"}));
    const Any0_ ev = layout_types::to_Any0(layout_types::to_vec(*at(tm, "recent_events").narrow<layout_types::Array_>()).at(0));
    EXPECT_EQ(keys_of(ev), (Keys{"thread_id", "observed_at", "sequence", "reason", "shelf", "scratch"}));
    EXPECT_EQ(text_at(ev, "reason"), "user_code_end");
    EXPECT_EQ(keys_of(at(ev, "shelf")), (Keys{"present", "offset", "size"}));
    EXPECT_EQ(text_at(ev, "shelf.offset"), "400");
    EXPECT_EQ(text_at(ev, "shelf.size"), "8000");
    EXPECT_EQ(text_at(ev, "scratch.offset"), "0");
    EXPECT_EQ(text_at(ev, "scratch.size"), "0");
    EXPECT_EQ(keys_of(first("runtime_threads.threads")),
              (Keys{"id", "name", "debug_thread_id", "alive", "started_at", "stopped_at", "start_count", "stop_count"}));
    EXPECT_EQ(keys_of(first("stream_graph.tables")),
              (Keys{"name", "live_rows", "physical_rows", "dead_rows", "dead_fraction_per_mille", "compaction_eligible"}));
    EXPECT_EQ(keys_of(at(r, "stream_graph.python_lane")),
              (Keys{"enqueued_total", "dequeued_total", "queued_depth", "scheduler_errors_total"}));
    EXPECT_EQ(keys_of(at(r, "python_executor.active_job")), (Keys{"id", "kind", "label", "age_ms", "owner"}));
    EXPECT_EQ(keys_of(at(r, "python_executor.active_job.owner")), (Keys{"kind", "id"}));
    EXPECT_EQ(keys_of(first("python_executor.queue.samples")),
              (Keys{"id", "kind", "label", "wait_ms", "start_deadline_wait_ms", "owner"}));
    EXPECT_EQ(keys_of(first("python_executor.recent_errors")),
              (Keys{"observed_at", "kind", "label", "error", "waited_ms", "description"}));
    EXPECT_EQ(keys_of(first("python_executor.by_kind")), (Keys{"kind", "counters"}));
    EXPECT_EQ(text_at(r, "python_executor.status"), "ok");
}

TEST_F(RuntimeStatsEffects, AttachmentDictKeepsItsKeyOrder) {
    QelNetAttachmentTelemetrySnapshot a;
    a.kind = "peer";
    a.age_ms = UINT64_MAX;
    a.recent_events.push_back({5, "opened", std::nullopt});
    const Any0_ d = qelnet_attachment_to_dict(a);
    EXPECT_EQ(keys_of(d), (std::vector<std::string>{"attachment", "kind", "state", "endpoint", "peer", "telemetry_enabled",
                                                    "age_ms", "last_transition", "last_error", "recent_events",
                                                    "dropped_events"}));
    EXPECT_EQ(text_at(d, "age_ms"), "9223372036854775807");
    EXPECT_EQ(at(d, "peer").to_bytes()[0], 7);
    const Any0_ c = scheduler_counters_to_entity(runtime::SchedulerCounters{});
    EXPECT_EQ(keys_of(c).size(), 7u);
}

}  // namespace
}  // namespace qel::fx::runtime_interface
