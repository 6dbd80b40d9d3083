#include "fx/qel_service/local_process.hpp"

#include <cstdlib>
#include <mutex>
#include <string_view>

namespace qel::fx::qel_service {
namespace {

struct Status {
    std::mutex mutex;
    std::vector<std::string> failures;
};

Status& status() {
    static Status* s = new Status;  // outlives static destruction: background threads may record late
    return *s;
}

bool env_is(const char* name, std::string_view value) {
    const char* v = std::getenv(name);
    return v && value == v;
}

// The process role is set only by the supervisor itself, which is not part of this build.
bool is_supervisor_process() { return false; }

// The peer network and the supervisor connection are not part of this build yet: starting the
// default runtime reports that, and the failure is recorded like any other start-up failure.
bool start_default_peer_network_runtime(std::string& error) {
    error = "the peer network is not available in this build";
    return false;
}

void connect_to_pelmarix() {
    if (env_is("QEL_EPHEMERAL", "1") || env_is("QEL_PELMARIX", "0")) return;
    record_supervisor_failure("supervisor connection is not available in this build");
}

}  // namespace

void record_supervisor_failure(std::string text) {
    std::lock_guard lock(status().mutex);
    status().failures.push_back(std::move(text));
}

std::vector<std::string> supervisor_status_failures() {
    std::lock_guard lock(status().mutex);
    return status().failures;
}

void initialize_default_local_process() {
    if (env_is("QEL_EPHEMERAL", "1") || is_supervisor_process()) {
        connect_to_pelmarix();
        return;
    }
    std::string error;
    if (!start_default_peer_network_runtime(error)) {
        record_supervisor_failure("automatic QelNet runtime startup failed: " + error);
        return;
    }
    connect_to_pelmarix();
}

}  // namespace qel::fx::qel_service
