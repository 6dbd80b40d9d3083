#pragma once
#include <utility>
#include "kit/panic.hpp"
// Named threads. The OS keeps only 15 bytes of a thread's name, so the full name lives in our own
// registry, from which telemetry and reports read it.
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace qel::kit {

// Starts a thread named `name` and returns once the name is set. Its top frame catches a panic (or any other exception) escaping
// `body` and reports it, so a failing thread never ends the process. Throws std::system_error
// when the OS refuses a new thread.
std::thread spawn_named_thread(std::string name, std::function<void()> body);

// Names the calling thread (for threads not started by spawn_named_thread); the name stays
// registered until the thread ends.
void set_current_thread_name(std::string name);

// The calling thread's full name, if it was given one here.
std::optional<std::string> current_thread_name();

// The debug text of the calling thread's identifier: "ThreadId(N)", N counted from 1 in the
// order in which threads first ask.
std::string current_thread_id_debug();

// Full names of the live threads named here (any order).
std::vector<std::string> live_thread_names();
std::size_t count_live_threads_named(std::string_view name);

// Reports a panic that reached a thread's or a task's top frame, on standard error.
void report_uncaught_panic(std::string_view message);

// Runs f at the top of a thread or a job: a panic or exception that escapes it is reported, never
// allowed to end the process (a forced unwind goes on).
template <class F>
void run_reporting_panics(F&& f) {
    try {
        std::forward<F>(f)();
    } catch (const Panic& p) {
        report_uncaught_panic(p.message());
    } catch (const std::exception& e) {
        report_uncaught_panic(e.what());
    }
    QEL_RETHROW_FORCED_UNWIND
    catch (...) {
        report_uncaught_panic("Box<dyn Any>");
    }
}

// The first bytes of `name` that the OS keeps (15), cut at a character boundary.
std::string os_thread_name(std::string_view name);

}  // namespace qel::kit
