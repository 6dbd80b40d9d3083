#pragma once
// The local-process start-up that the Python side applies after the import. Failures never reach
// the caller: they stay observable in the supervisor connection's status, so a failed start-up
// leaves the module usable for local work.
namespace qel::fx::qel_service {

// Unless QEL_EPHEMERAL is "1" (or this process is the supervisor itself), starts this process's
// default peer-network runtime and its connection attempt to the local supervisor, and returns
// without waiting for it.
void initialize_default_local_process();

}  // namespace qel::fx::qel_service
