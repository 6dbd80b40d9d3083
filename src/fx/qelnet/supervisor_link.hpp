#pragma once
// The default peer-network runtime and its connectors, as far as this process needs them to
// reach its local supervisor: a connector keeps one messaging session to a socket path (the
// handshake, then routed data messages), reconnects with a growing delay when the session ends,
// and carries service calls whose answers it matches by message id.
//
// Nothing here builds or reads values: the link moves byte strings, so its threads never need a
// shelf, the type store or the interpreter lock. Callers encode requests and decode answers on
// their own threads.
#include <array>
#include <chrono>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "fx/qelnet_message_encoding/wire.hpp"

namespace qel::fx::qelnet {

using qelnet_message_encoding::MessageId;
using qelnet_message_encoding::NodeId;
using Uid10 = std::array<std::uint8_t, 10>;

// Ten bytes from the system's random source.
Uid10 random_uid10();

// This process as a node: an `ET.QelProcess` identity drawn once.
const NodeId& local_node_identity();

// The default runtime: its ten-byte UID, or none before it was started. Starting starts no thread.
std::optional<Uid10> default_runtime();
Uid10 start_default_runtime();

enum class ConnectorPhase : std::uint8_t { Running, Stopped };
enum class ConnectorHealth : std::uint8_t { Connecting, Registered, Reconnecting, Failed };

struct ConnectorStatus {
    Uid10 runtime;
    ConnectorPhase phase;
    ConnectorHealth health;
    std::optional<NodeId> peer;
};

// Why a call has no answer.
enum class CallFailure : std::uint8_t { DeadlineElapsed, NoRoute, NotSent, DeliveryFailed };

// Starts a connector to `socket_path` on the default runtime; its UID. The connection runs on a
// thread of its own until the connector is stopped.
Uid10 start_connector(const std::string& socket_path);
// Stops the connector (its session ends, its thread is joined); an unknown UID is ignored.
void stop_connector(const Uid10& connector);
// The status of a running or stopped connector; none for a UID never started.
std::optional<ConnectorStatus> connector_status(const Uid10& connector);

// Sends `request` (the encoded request entity) to `target` through the connector and waits for
// the answer's payload (the encoded response) until `timeout` ends.
std::expected<std::vector<std::uint8_t>, CallFailure> call(const Uid10& connector, const NodeId& target,
                                                           const MessageId& message_id,
                                                           std::span<const std::uint8_t> request,
                                                           std::chrono::milliseconds timeout,
                                                           std::uint64_t return_expires_at_seconds);

// The reconnect delay after an attempt, by the attempt counter's value after it.
std::chrono::milliseconds reconnect_delay(std::uint32_t attempts);

}  // namespace qel::fx::qelnet
