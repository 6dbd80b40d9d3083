#pragma once
// The local-process start-up policy that the Python side applies after the import, and the
// supervisor status in which its failures stay observable. Failures never reach the caller, so a
// failed start-up leaves the module usable for local work.
#include <string>
#include <vector>

namespace qel::fx::qel_service {

// Unless QEL_EPHEMERAL is "1" (or this process is the supervisor itself), starts this process's
// peer-network runtime and its connection to the local supervisor; a failure is recorded in the
// supervisor status.
void initialize_default_local_process();

// The failures recorded so far, oldest first.
std::vector<std::string> supervisor_status_failures();
void record_supervisor_failure(std::string text);

}  // namespace qel::fx::qel_service
