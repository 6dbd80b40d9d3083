#include "fx/runtime/telemetry_registries.hpp"

#include <algorithm>
#include <cstring>
#include <limits>

#include "fx/runtime/telemetry.hpp"
#include "fx/runtime/user_code_scheduler_stats.hpp"

namespace qel::fx::runtime {

// Never destroyed: instrumented invocations may end on threads that outlive static destruction.
kit::PoisonMutex<InvocationMap>& ACTIVE_INVOCATIONS = *new kit::PoisonMutex<InvocationMap>();
std::atomic<std::uint64_t> NEXT_INVOCATION_ID{1};
kit::PoisonMutex<MessagingEndpointMap>& MESSAGING_ENDPOINTS = *new kit::PoisonMutex<MessagingEndpointMap>();
kit::PoisonMutex<std::optional<StreamGraphTelemetrySnapshot>>& STREAM_GRAPH_TELEMETRY =
    *new kit::PoisonMutex<std::optional<StreamGraphTelemetrySnapshot>>();

namespace {

// Writers go on with the data of a poisoned registry; only the report shows the mark.
template <class T>
kit::PoisonGuard<T> lock_ignoring_poison(kit::PoisonMutex<T>& m) {
    auto r = m.lock();
    if (r) return std::move(*r);
    return std::move(r.error()).into_inner();
}

std::optional<std::string> cut_optional(std::optional<std::string_view> text, std::size_t max_chars) {
    if (!text) return std::nullopt;
    return cut_chars(*text, max_chars);
}

void bump(std::uint64_t& n) {
    if (n != std::numeric_limits<std::uint64_t>::max()) ++n;
}
void drop(std::uint64_t& n) {
    if (n != 0) --n;
}

}  // namespace

// ---- Active invocations ------------------------------------------------------------------------

std::string_view invocation_kind_name(InvocationKind kind) noexcept {
    switch (kind) {
        case InvocationKind::http_handler: return "http_handler";
        case InvocationKind::websocket_callback: return "websocket_callback";
        case InvocationKind::websocket_fallback_handler: return "websocket_fallback_handler";
        case InvocationKind::actor_message: return "actor_message";
    }
    return "http_handler";
}

InvocationGuard start_invocation(std::string_view label, const InvocationDetails& details, InvocationKind kind) {
    InvocationRecord record;
    record.id = NEXT_INVOCATION_ID.fetch_add(1, std::memory_order_relaxed);
    record.kind = kind;
    record.texts.label = cut_chars(label, 160);
    record.texts.server_id = cut_optional(details.server_id, 80);
    record.texts.request_id = cut_optional(details.request_id, 80);
    record.texts.method = cut_optional(details.method, 16);
    if (details.path) record.texts.path = cut_chars(details.path->substr(0, details.path->find('?')), 256);
    record.texts.host = cut_optional(details.host, 160);
    record.texts.actor_id = cut_optional(details.actor_id, 120);
    record.texts.message_hint = cut_optional(details.message_hint, 80);
    record.started_at = std::chrono::steady_clock::now();
    const std::uint64_t id = record.id;
    {
        auto table = lock_ignoring_poison(ACTIVE_INVOCATIONS);
        table->insert_or_assign(id, std::move(record));
    }
    return InvocationGuard(id);
}

InvocationGuard::~InvocationGuard() {
    if (!armed_) return;
    auto table = lock_ignoring_poison(ACTIVE_INVOCATIONS);
    table->erase(id_);
}

std::vector<ActiveInvocationSummary> summarize_active_invocations(const std::vector<InvocationRecord>& records,
                                                                  std::chrono::steady_clock::time_point now) {
    std::vector<ActiveInvocationSummary> out;
    out.reserve(records.size());
    for (const auto& r : records) out.push_back({r.texts, r.id, r.kind, millis_between(r.started_at, now)});
    std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) {
        return a.age_ms != b.age_ms ? a.age_ms > b.age_ms : a.id < b.id;
    });
    return out;
}

// ---- Messaging endpoints -----------------------------------------------------------------------

std::size_t TelemetryUidHash::operator()(const TelemetryUid& u) const noexcept {
    // The random part of a UID is already well mixed; fold it into one word.
    std::uint64_t a = 0, b = 0;
    std::memcpy(&a, u.data(), 8);
    std::memcpy(&b, u.data() + 8, 8);
    return static_cast<std::size_t>((a ^ (b * 0x9E3779B97F4A7C15ull)) * 0xBF58476D1CE4E5B9ull);
}

void register_qel_messaging_endpoint(const TelemetryUid& endpoint, std::string_view role, bool telemetry_enabled,
                                     std::optional<std::uint64_t> max_clients) {
    QelMessagingEndpointTelemetry entry;
    entry.endpoint = endpoint;
    entry.role = role;
    entry.telemetry_enabled = telemetry_enabled;
    entry.max_clients = max_clients;
    auto table = lock_ignoring_poison(MESSAGING_ENDPOINTS);
    table->insert_or_assign(endpoint, std::move(entry));
}

void record_qel_messaging_event(const TelemetryUid& endpoint, const QelMessagingEvent& event) {
    auto tried = MESSAGING_ENDPOINTS.try_lock();
    if (tried.state != kit::TryLockState::ok) return;
    auto& table = **tried.guard;
    auto it = table.find(endpoint);
    if (it == table.end()) return;
    QelMessagingEndpointTelemetry& e = it->second;
    QelMessagingEndpointCounters& c = e.counters;
    const std::string_view k = event.kind;
    if (k == "connection_accepted") {
        bump(c.active_connections);
        bump(c.accepted_connections);
    } else if (k == "capacity_rejected") {
        bump(c.capacity_rejections);
    } else if (k == "record_received") {
        bump(c.records_received);
    } else if (k == "record_sent") {
        bump(c.records_sent);
    } else if (k == "protocol_closed") {
        bump(c.protocol_closures);
        drop(c.active_connections);
    } else if (k == "transport_disconnected") {
        bump(c.transport_disconnects);
        drop(c.active_connections);
    }
    if (!e.telemetry_enabled) return;
    bump(e.event_sequence);
    if (e.recent_events.size() >= kMessagingEventHistory) e.recent_events.pop_front();
    QelMessagingTelemetryEventSnapshot kept;
    kept.sequence = e.event_sequence;
    kept.observed_at = unix_millis_now();
    kept.kind = event.kind;
    kept.session = event.session;
    kept.phase_before = event.phase_before;
    kept.phase_after = event.phase_after;
    kept.record_size = event.record_size;
    kept.reason = cut_optional(event.reason, 160);
    e.recent_events.push_back(std::move(kept));
}

void remove_qel_messaging_endpoint(const TelemetryUid& endpoint) {
    auto table = lock_ignoring_poison(MESSAGING_ENDPOINTS);
    table->erase(endpoint);
}

std::vector<QelMessagingEndpointTelemetrySnapshot> qel_messaging_telemetry_snapshot(const MessagingEndpointMap& endpoints) {
    std::vector<QelMessagingEndpointTelemetrySnapshot> out;
    out.reserve(endpoints.size());
    for (const auto& [id, e] : endpoints)
        out.push_back({e.endpoint, e.role, e.max_clients, e.telemetry_enabled, e.counters,
                       {e.recent_events.begin(), e.recent_events.end()}});
    std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.endpoint < b.endpoint; });
    return out;
}

// ---- Stream graph --------------------------------------------------------------------------------

void publish_stream_graph_telemetry(StreamGraphTelemetrySnapshot snapshot) {
    auto slot = lock_ignoring_poison(STREAM_GRAPH_TELEMETRY);
    *slot = std::move(snapshot);
}

void publish_stream_graph_python_lane_telemetry(std::uint64_t enqueued_total, std::uint64_t dequeued_total,
                                                std::uint64_t queued_depth, std::uint64_t scheduler_errors_total) {
    auto slot = lock_ignoring_poison(STREAM_GRAPH_TELEMETRY);
    if (!*slot) slot->emplace();
    (*slot)->python_lane = {enqueued_total, dequeued_total, queued_depth, scheduler_errors_total};
}

}  // namespace qel::fx::runtime
