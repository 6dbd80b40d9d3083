#pragma once
// The process's one asynchronous runtime, SHARED_RUNTIME, and run_async_blocking, the bridge by
// which synchronous code on any thread runs a coroutine to completion.
//
// The runtime is built at its first use (never at import), sized from QEL_RUNTIME_INFRA_THREADS
// and QEL_RUNTIME_OFFLOAD_THREAD_LIMIT, and never shut down. Its worker and blocking threads are
// all named "qel-async" and report their start and stop to the runtime-thread telemetry.
#include <cstddef>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "kit/async/runtime.hpp"
#include "kit/async/task.hpp"
#include "kit/lazy_cell.hpp"

namespace qel::fx::runtime {

inline constexpr std::string_view kRuntimeThreadName = "qel-async";

// Looks an environment variable up: its raw bytes, or nullopt when it is not set.
using EnvLookup = std::function<std::optional<std::string>(std::string_view name)>;
std::optional<std::string> read_process_env(std::string_view name);

// The processors available to the process, or nullopt when the OS cannot tell.
std::optional<std::size_t> available_parallelism();
std::size_t default_infra_threads(std::optional<std::size_t> processors);          // max(2, P); 4 if unknown
std::size_t default_offload_thread_limit(std::optional<std::size_t> processors);   // P in 4..16; 4 if unknown

// "auto" (any case, Unicode white space around it) or a positive decimal integer with an
// optional "+". `raw` is the variable's value (nullopt when unset); an unset or non-UTF-8 value
// gives the default. The error is the configuration error's message.
std::expected<std::size_t, std::string> parse_auto_or_positive_usize_value(
    std::string_view name, std::optional<std::string_view> raw, std::size_t default_value);

// Reads `name` from the environment; a bad value panics with the message above.
std::size_t parse_auto_or_positive_usize(std::string_view name, std::size_t default_value,
                                         const EnvLookup& env = read_process_env);

struct SharedRuntimeSettings {
    std::size_t worker_threads;
    std::size_t max_blocking_threads;
};
SharedRuntimeSettings read_shared_runtime_settings(const EnvLookup& env = read_process_env);

// Builds the runtime as its first use does: settings, then the telemetry collector, then the
// runtime with the thread hooks. Panics on a bad setting or a failed build.
kit::Runtime* build_shared_runtime(const EnvLookup& env = read_process_env);

// A runtime built on first access and never destroyed. A failed build leaves it failed: every
// later access panics too.
class SharedRuntime {
public:
    explicit SharedRuntime(EnvLookup env = read_process_env) : env_(std::move(env)) {}
    kit::Runtime& get() { return *cell_.get_or_init([this] { return build_shared_runtime(env_); }); }
    kit::Runtime* operator->() { return &get(); }
    kit::Runtime& operator*() { return get(); }
    bool is_built() noexcept { return cell_.get() != nullptr; }

private:
    EnvLookup env_;
    kit::LazyCell<kit::Runtime*> cell_;  // leaked on purpose: its threads end with the process
};

// Never destroyed, like the runtime itself.
extern SharedRuntime& SHARED_RUNTIME;

// Runs `fut` to completion and returns its output; a panic inside it is thrown again here.
// Outside any runtime (the Python thread, dedicated threads) the future is polled on the calling
// thread with SHARED_RUNTIME entered, so what it spawns runs on the workers. On a runtime thread
// it blocks through that runtime, handing a worker's scheduling role to a blocking thread for
// the duration; inside a current-thread runtime it panics. There is no time-out.
//
// It neither takes nor releases the interpreter lock: a caller that holds it keeps it for the
// whole wait, so the future must never need the interpreter lock that its caller holds.
template <class T>
T run_async_blocking(kit::Task<T> fut) {
    if (kit::Runtime* current = kit::Runtime::current())
        return kit::block_in_place([&]() -> T { return current->block_on(std::move(fut)); });
    return SHARED_RUNTIME.get().block_on(std::move(fut));
}

}  // namespace qel::fx::runtime
