#include "fx/runtime/async_runtime.hpp"

#include <sched.h>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cstdlib>
#include <system_error>

#include "fx/runtime/telemetry.hpp"
#include "kit/debug_text.hpp"
#include "kit/panic.hpp"

namespace qel::fx::runtime {

SharedRuntime& SHARED_RUNTIME = *new SharedRuntime();

std::optional<std::string> read_process_env(std::string_view name) {
    const char* v = std::getenv(std::string(name).c_str());
    if (!v) return std::nullopt;
    return std::string(v);
}

std::optional<std::size_t> available_parallelism() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        int n = CPU_COUNT(&set);
        if (n > 0) return static_cast<std::size_t>(n);
    }
    return std::nullopt;
}

std::size_t default_infra_threads(std::optional<std::size_t> processors) {
    return std::max<std::size_t>(2, processors.value_or(4));
}

std::size_t default_offload_thread_limit(std::optional<std::size_t> processors) {
    return std::clamp<std::size_t>(processors.value_or(4), 4, 16);
}

namespace {

bool valid_utf8(std::string_view s) {
    int32_t i = 0, n = static_cast<int32_t>(s.size());
    while (i < n) {
        UChar32 c;
        U8_NEXT(s.data(), i, n, c);
        if (c < 0) return false;
    }
    return true;
}

// Trims Unicode White_Space from both ends of valid UTF-8.
std::string_view trim_unicode(std::string_view s) {
    int32_t start = 0, end = static_cast<int32_t>(s.size());
    while (start < end) {
        int32_t next = start;
        UChar32 c;
        U8_NEXT(s.data(), next, end, c);
        if (!u_isUWhiteSpace(c)) break;
        start = next;
    }
    while (end > start) {
        int32_t prev = end;
        UChar32 c;
        U8_PREV(s.data(), start, prev, c);
        if (!u_isUWhiteSpace(c)) break;
        end = prev;
    }
    return s.substr(start, end - start);
}

std::optional<std::size_t> parse_usize(std::string_view s) {
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty()) return std::nullopt;
    std::size_t v = 0;
    for (char ch : s) {
        if (ch < '0' || ch > '9') return std::nullopt;
        if (__builtin_mul_overflow(v, std::size_t{10}, &v) ||
            __builtin_add_overflow(v, static_cast<std::size_t>(ch - '0'), &v))
            return std::nullopt;
    }
    return v;
}

}  // namespace

std::expected<std::size_t, std::string> parse_auto_or_positive_usize_value(
    std::string_view name, std::optional<std::string_view> raw, std::size_t default_value) {
    if (!raw || !valid_utf8(*raw)) return default_value;
    std::string text(trim_unicode(*raw));
    for (char& ch : text)
        if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
    if (text == "auto") return default_value;
    auto n = parse_usize(text);
    if (!n) {
        return std::unexpected(std::string(name) + " must be 'auto' or a positive integer, got " +
                               kit::debug_str(*raw));
    }
    if (*n == 0) return std::unexpected(std::string(name) + " must be >= 1, got 0");
    return *n;
}

std::size_t parse_auto_or_positive_usize(std::string_view name, std::size_t default_value, const EnvLookup& env) {
    auto raw = env(name);
    std::optional<std::string_view> view;
    if (raw) view = *raw;
    auto r = parse_auto_or_positive_usize_value(name, view, default_value);
    if (!r) panic(r.error());
    return *r;
}

SharedRuntimeSettings read_shared_runtime_settings(const EnvLookup& env) {
    SharedRuntimeSettings s;
    s.worker_threads = parse_auto_or_positive_usize(
        "QEL_RUNTIME_INFRA_THREADS", default_infra_threads(available_parallelism()), env);
    s.max_blocking_threads = parse_auto_or_positive_usize(
        "QEL_RUNTIME_OFFLOAD_THREAD_LIMIT", default_offload_thread_limit(available_parallelism()), env);
    return s;
}

kit::Runtime* build_shared_runtime(const EnvLookup& env) {
    SharedRuntimeSettings settings = read_shared_runtime_settings(env);
    // The collector must run before the first runtime thread reports.
    runtime_thread_event_tx();
    kit::RuntimeConfig config;
    config.flavor = kit::RuntimeFlavor::MultiThread;
    config.worker_threads = settings.worker_threads;
    config.max_blocking_threads = settings.max_blocking_threads;
    config.thread_name = std::string(kRuntimeThreadName);
    config.on_thread_start = report_runtime_thread_start;
    config.on_thread_stop = report_runtime_thread_stop;
    try {
        return new kit::Runtime(std::move(config));
    } catch (const std::system_error& e) {
        panic("Failed to create shared Qel async runtime: " + os_error_debug(e));
    }
}

}  // namespace qel::fx::runtime
