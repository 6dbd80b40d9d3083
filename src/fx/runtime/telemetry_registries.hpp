#pragma once
// Runtime telemetry fed directly by its writers: the user-code invocations running now, what the
// messaging endpoints have seen, and the last state the stream graph published. Every registry
// is a process-wide map behind its own poisoning mutex; writers go on using a poisoned map, the
// runtime statistics report says "poisoned". Lost telemetry is never an error to a writer.
#include <array>
#include <atomic>
#include <boost/unordered/unordered_flat_map.hpp>
#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "kit/poison_mutex.hpp"

namespace qel::fx::runtime {

// ---- Active invocations ------------------------------------------------------------------------

enum class InvocationKind : std::uint8_t {
    http_handler = 0,
    websocket_callback = 1,
    websocket_fallback_handler = 2,
    actor_message = 3,
};
inline constexpr std::array<InvocationKind, 4> kInstrumentedInvocationKinds = {
    InvocationKind::http_handler, InvocationKind::websocket_callback, InvocationKind::websocket_fallback_handler,
    InvocationKind::actor_message};
std::string_view invocation_kind_name(InvocationKind kind) noexcept;

// The texts an instrumented invocation describes itself with; each is cut on recording.
struct InvocationDetails {
    std::optional<std::string_view> server_id{};     // cut to 80 characters
    std::optional<std::string_view> request_id{};    // 80
    std::optional<std::string_view> method{};        // 16
    std::optional<std::string_view> path{};          // before the first "?", then 256
    std::optional<std::string_view> host{};          // 160
    std::optional<std::string_view> actor_id{};      // 120
    std::optional<std::string_view> message_hint{};  // 80
};

struct InvocationTexts {
    std::string label{};
    std::optional<std::string> server_id, request_id, method, path, host, actor_id, message_hint;
};

struct InvocationRecord {
    InvocationTexts texts{};
    std::chrono::steady_clock::time_point started_at;
    std::uint64_t id = 0;
    InvocationKind kind = InvocationKind::http_handler;
};

struct ActiveInvocationSummary {
    InvocationTexts texts{};
    std::uint64_t id = 0;
    InvocationKind kind = InvocationKind::http_handler;
    std::uint64_t age_ms = 0;
};

using InvocationMap = boost::unordered_flat_map<std::uint64_t, InvocationRecord>;
extern kit::PoisonMutex<InvocationMap>& ACTIVE_INVOCATIONS;
extern std::atomic<std::uint64_t> NEXT_INVOCATION_ID;  // first id 1, never reused

// Ends its invocation when dropped while armed, also when the invocation's scope unwinds.
class InvocationGuard {
public:
    explicit InvocationGuard(std::uint64_t id) noexcept : id_(id), armed_(true) {}
    InvocationGuard(InvocationGuard&& o) noexcept : id_(o.id_), armed_(std::exchange(o.armed_, false)) {}
    InvocationGuard(const InvocationGuard&) = delete;
    InvocationGuard& operator=(const InvocationGuard&) = delete;
    InvocationGuard& operator=(InvocationGuard&&) = delete;
    ~InvocationGuard();
    std::uint64_t id() const noexcept { return id_; }

private:
    std::uint64_t id_;
    bool armed_;
};

[[nodiscard]] InvocationGuard start_invocation(std::string_view label, const InvocationDetails& details,
                                               InvocationKind kind);
// Oldest first (age descending), equal ages by id ascending; ages against `now`, saturating.
std::vector<ActiveInvocationSummary> summarize_active_invocations(const std::vector<InvocationRecord>& records,
                                                                  std::chrono::steady_clock::time_point now);

// ---- Messaging endpoints -----------------------------------------------------------------------

using TelemetryUid = std::array<std::uint8_t, 16>;  // an entity UID's 16 bytes
inline constexpr std::size_t kMessagingEventHistory = 64;

struct QelMessagingTelemetryEventSnapshot {
    std::uint64_t sequence = 0;
    std::uint64_t observed_at = 0;  // wall-clock milliseconds since the Unix epoch
    std::string_view kind{};
    std::optional<TelemetryUid> session{};
    std::optional<std::string_view> phase_before{};
    std::optional<std::string_view> phase_after{};
    std::optional<std::uint64_t> record_size{};
    std::optional<std::string> reason{};  // cut to 160 characters
};

struct QelMessagingEndpointCounters {
    std::uint64_t active_connections = 0;
    std::uint64_t accepted_connections = 0;
    std::uint64_t capacity_rejections = 0;
    std::uint64_t transport_disconnects = 0;
    std::uint64_t records_received = 0;
    std::uint64_t records_sent = 0;
    std::uint64_t protocol_closures = 0;
    std::uint64_t dropped_events = 0;  // nothing raises it yet
};

struct QelMessagingEndpointTelemetry {
    TelemetryUid endpoint{};
    std::string_view role{};
    std::optional<std::uint64_t> max_clients{};
    bool telemetry_enabled = false;
    QelMessagingEndpointCounters counters{};
    std::uint64_t event_sequence = 0;
    std::deque<QelMessagingTelemetryEventSnapshot> recent_events{};  // at most 64, oldest first
};

struct QelMessagingEndpointTelemetrySnapshot {
    TelemetryUid endpoint{};
    std::string_view role{};
    std::optional<std::uint64_t> max_clients{};
    bool telemetry_enabled = false;
    QelMessagingEndpointCounters counters{};
    std::vector<QelMessagingTelemetryEventSnapshot> recent_events{};
};

struct TelemetryUidHash {
    std::size_t operator()(const TelemetryUid& u) const noexcept;
};
using MessagingEndpointMap = boost::unordered_flat_map<TelemetryUid, QelMessagingEndpointTelemetry, TelemetryUidHash>;
extern kit::PoisonMutex<MessagingEndpointMap>& MESSAGING_ENDPOINTS;

struct QelMessagingEvent {
    std::string_view kind{};  // "connection_accepted", "record_sent", ... (static text)
    std::optional<TelemetryUid> session{};
    std::optional<std::string_view> phase_before{};
    std::optional<std::string_view> phase_after{};
    std::optional<std::uint64_t> record_size{};
    std::optional<std::string_view> reason{};
};

// Creates the endpoint's entry, replacing (and resetting) one with the same id.
void register_qel_messaging_endpoint(const TelemetryUid& endpoint, std::string_view role, bool telemetry_enabled,
                                     std::optional<std::uint64_t> max_clients);
// Counts the event and keeps it when the endpoint records events. Never waits: a table that is
// held elsewhere or poisoned drops the event.
void record_qel_messaging_event(const TelemetryUid& endpoint, const QelMessagingEvent& event);
void remove_qel_messaging_endpoint(const TelemetryUid& endpoint);
// Copies of every entry, by endpoint id (unsigned bytes from the first). The caller holds the lock.
std::vector<QelMessagingEndpointTelemetrySnapshot> qel_messaging_telemetry_snapshot(const MessagingEndpointMap& endpoints);

// ---- Stream graph --------------------------------------------------------------------------------

struct StreamGraphTableTelemetrySnapshot {
    std::string_view name{};
    std::uint64_t live_rows = 0;
    std::uint64_t physical_rows = 0;
    std::uint64_t dead_rows = 0;
    std::uint16_t dead_fraction_per_mille = 0;
    bool compaction_eligible = false;
};

struct StreamGraphPythonLaneTelemetry {
    std::uint64_t enqueued_total = 0;
    std::uint64_t dequeued_total = 0;
    std::uint64_t queued_depth = 0;
    std::uint64_t scheduler_errors_total = 0;
};

struct StreamGraphCompactionPolicy {
    std::uint64_t min_physical_rows = 100;
    std::uint64_t dead_numerator = 3;
    std::uint64_t dead_denominator = 10;
};

struct StreamGraphTelemetrySnapshot {
    std::string_view status = "not_started";
    std::optional<std::uint64_t> observed_at{};
    std::vector<StreamGraphTableTelemetrySnapshot> tables{};
    std::uint64_t active_bindings = 0;
    std::uint64_t physical_rows = 0;
    std::uint64_t dead_rows = 0;
    bool maybe_compact_queued = false;
    std::uint64_t maybe_compact_requested = 0;
    std::uint64_t maybe_compact_run = 0;
    std::uint64_t compaction_count = 0;
    StreamGraphPythonLaneTelemetry python_lane{};
    StreamGraphCompactionPolicy policy{};
};

extern kit::PoisonMutex<std::optional<StreamGraphTelemetrySnapshot>>& STREAM_GRAPH_TELEMETRY;

void publish_stream_graph_telemetry(StreamGraphTelemetrySnapshot snapshot);
// Replaces the lane figures, storing the default snapshot first when nothing was published.
void publish_stream_graph_python_lane_telemetry(std::uint64_t enqueued_total, std::uint64_t dequeued_total,
                                                std::uint64_t queued_depth, std::uint64_t scheduler_errors_total);

}  // namespace qel::fx::runtime
