#pragma once
// The threads on which FX.Race and FX.Parallel run their inner effects.
//
// Threads are kept and reused rather than started per call: a process that races effects for
// days would otherwise start a thread (and map a shelf) for every inner effect it ever ran. The
// pool holds as many threads as ever ran inner effects at once; idle ones wait for the next job.
// Each job runs `run` on one FX instance inside its own shelf scope and hands back a heap copy
// of the result's encoding, so the thread's shelf is given back after every job and no value on
// it is read once the job has ended.
//
// The caller of a scope waits without the interpreter lock: an inner effect that takes it on its
// own thread must be able to, and other Python threads keep running meanwhile.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "layout_types/any0.hpp"

namespace qel::fx::effect_composers {

// An inner effect's outcome: the encoding of its result, or none when it ended by a panic.
using InnerOutcome = std::optional<std::vector<std::uint8_t>>;

// Runs each instance on a composer thread and calls `on_done(index, outcome)` on that thread as
// each finishes (calls are serialised). Returns once every started effect has ended. A thread
// that cannot be started panics "failed to spawn thread: <system error>", after the effects
// already started have ended; no further effect is started.
void run_on_composer_threads(std::span<const layout_types::FXInstance_> instances,
                             const std::function<void(std::size_t, InnerOutcome)>& on_done);

// The composer threads that exist (busy or idle), for tests and reports.
std::size_t composer_thread_count() noexcept;

}  // namespace qel::fx::effect_composers
