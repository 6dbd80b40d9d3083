#pragma once
// The ordered shutdown that the Python side runs at exit, before the interpreter finalises: it
// stops or joins the background threads that may take the interpreter lock. Subsystems plug
// their step into a fixed slot when they exist; an empty slot is skipped. The shared runtime,
// the user-code worker and the other background threads are not stopped.
#include <functional>

namespace qel::fx::runtime {

enum class ShutdownStep : int {
    JoinSupervisorConnection = 0,  // joins the supervisor-connection thread (at most 100 ms)
    ZygoteManager,                 // shuts the zygote manager down if it was started
    PeerNetwork,                   // stops the peer-network runtime and its owner thread
    Services,                      // stops every service, the last listed first
    ActorTransport,                // drops every topic's actor senders
    ActorRegistry,                 // cancels and forgets every actor
    Count,
};

// Installs the step of one slot (a later call replaces it). Steps swallow their own failures.
void set_shutdown_step(ShutdownStep slot, std::function<void()> step);

// Runs the installed steps in slot order, then sleeps 50 milliseconds. The caller releases the
// interpreter lock around it.
void run_graceful_shutdown();

}  // namespace qel::fx::runtime
