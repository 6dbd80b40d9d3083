#pragma once
// This process's role among its siblings, and its connection to the local supervisor: the
// process-wide connection state, the attempt thread, the wait for a usable connection and the
// request path upstream that the type store and the hash store use.
//
// The attempt thread builds no value and never asks the type store: its failure reasons are texts
// rendered from an error's type name and fields, so no attempt can end up waiting for itself.
#include <optional>
#include <string>
#include <string_view>

#include "fx/qelnet/supervisor_link.hpp"
#include "layout_types/any0.hpp"

namespace qel::fx::qel_service {

enum class ProcessRole : std::uint8_t { Unset, Pelmarix, QPython, UserPythonProcess };

ProcessRole get_role();
void set_role(ProcessRole role);
// Lower-cases the whole text and accepts the four canonical texts, "user" and "userpythonprocess".
std::optional<ProcessRole> role_from_str(std::string_view text);
std::string_view role_text(ProcessRole role);

struct PelmarixClientState {
    enum class Kind : std::uint8_t {
        Disabled, NoUpstream, NotAttempted, Connecting, Connected, Reconnecting, Failed, Disconnected
    };
    Kind kind = Kind::NotAttempted;
    std::string reason;       // disabled, failed
    std::string socket_path;  // connected, reconnecting
    qelnet::NodeId peer{};    // connected
    qelnet::Uid10 client{};   // connected, reconnecting: the connector's UID
};

std::string_view state_text(PelmarixClientState::Kind kind);

// The supervisor's socket path, or none when the connection is switched off (fixed at first use).
std::optional<std::string> pelmarix_socket_path();

PelmarixClientState get_pelmarix_state();
// Starts an attempt when one is due (on a thread of its own); the state it recorded or found.
PelmarixClientState connect_to_pelmarix();
// The stored state, with a connected one compared against the connector's live status.
PelmarixClientState pelmarix_status();
void disconnect_from_pelmarix();
// At shutdown: waits at most 100 ms for the latest attempt thread, then stops the connector.
void join_pelmarix_thread();

// Sends an effect instance to the supervisor's service and waits for its result (the interpreter
// lock is released meanwhile): the result value, or an error value for every failure.
layout_types::Any0_ send_request_to_pelmarix(const layout_types::Any0_& request, std::optional<double> timeout_s);

// The ET.PelmarixStatus entity of a state.
layout_types::Any0_ pelmarix_state_to_entity(const PelmarixClientState& state);

// The start-up a process runs once after the import: unless it is ephemeral or the supervisor
// itself, it starts the default runtime and the connection attempt, and returns at once.
void start_local_process();

}  // namespace qel::fx::qel_service
