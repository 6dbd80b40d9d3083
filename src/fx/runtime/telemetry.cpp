#include "fx/runtime/telemetry.hpp"

#include <algorithm>
#include <chrono>
#include <memory>

#include "kit/async/named_thread.hpp"
#include "kit/debug_text.hpp"
#include "kit/panic.hpp"

namespace qel::fx::runtime {

std::atomic<std::uint64_t> NEXT_RUNTIME_THREAD_ID{1};
kit::PoisonMutex<RuntimeThreadMap>& RUNTIME_THREADS = *new kit::PoisonMutex<RuntimeThreadMap>();
std::atomic<std::uint64_t> RUNTIME_THREAD_EVENTS_DROPPED{0};
kit::LazyCell<kit::Sender<RuntimeThreadLifecycleEvent>>& RUNTIME_THREAD_EVENT_TX =
    *new kit::LazyCell<kit::Sender<RuntimeThreadLifecycleEvent>>();

namespace {

constexpr std::size_t kNameChars = 80;

// Writers go on with the data of a poisoned registry; only readers report the mark.
kit::PoisonGuard<RuntimeThreadMap> lock_records() {
    auto r = RUNTIME_THREADS.lock();
    if (r) return std::move(*r);
    return std::move(r.error()).into_inner();
}

std::uint64_t runtime_thread_id() {
    thread_local std::uint64_t id = NEXT_RUNTIME_THREAD_ID.fetch_add(1, std::memory_order_relaxed);
    return id;
}

}  // namespace

std::string cut_chars(std::string_view text, std::size_t max_chars) {
    std::size_t chars = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;  // continuation byte
        if (chars == max_chars) return std::string(text.substr(0, i));
        ++chars;
    }
    return std::string(text);
}

std::uint64_t unix_millis_now() {
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                  std::chrono::system_clock::now().time_since_epoch())
                  .count();
    return ms < 0 ? 0 : static_cast<std::uint64_t>(ms);
}

std::string os_error_debug(const std::system_error& e) {
    return kit::DebugStruct("Os")
        .field("code", std::to_string(e.code().value()))
        .field("message", kit::debug_str(e.code().message()))
        .finish();
}

kit::Sender<RuntimeThreadLifecycleEvent>& runtime_thread_event_tx() {
    return RUNTIME_THREAD_EVENT_TX.get_or_init(start_runtime_thread_event_collector);
}

void report_runtime_thread_start() { emit_runtime_thread_lifecycle_event(kRuntimeThreadStarted); }
void report_runtime_thread_stop() { emit_runtime_thread_lifecycle_event(kRuntimeThreadStopped); }

void emit_runtime_thread_lifecycle_event(std::uint8_t kind) {
    RuntimeThreadLifecycleEvent event;
    event.id = runtime_thread_id();
    event.observed_at = unix_millis_now();
    event.kind = kind;
    if (auto name = kit::current_thread_name()) event.name = cut_chars(*name, kNameChars);
    event.debug_thread_id = cut_chars(kit::current_thread_id_debug(), kNameChars);
    if (!runtime_thread_event_tx().try_send(std::move(event)))
        RUNTIME_THREAD_EVENTS_DROPPED.fetch_add(1, std::memory_order_relaxed);
}

kit::Sender<RuntimeThreadLifecycleEvent> start_runtime_thread_event_collector() {
    auto [tx, rx] = kit::channel<RuntimeThreadLifecycleEvent>(kRuntimeThreadEventCapacity);
    auto receiver = std::make_shared<kit::Receiver<RuntimeThreadLifecycleEvent>>(std::move(rx));
    try {
        kit::spawn_named_thread("qel-runtime-thread-telemetry", [receiver] {
            while (auto event = receiver->blocking_recv()) {
                auto records = lock_records();
                apply_runtime_thread_event(*records, *event);
            }
        }).detach();
    } catch (const std::system_error& e) {
        panic("failed to start qel runtime-thread telemetry collector: " + os_error_debug(e));
    }
    return std::move(tx);
}

void apply_runtime_thread_event(RuntimeThreadMap& records, const RuntimeThreadLifecycleEvent& event) {
    auto [it, inserted] = records.try_emplace(event.id);
    RuntimeThreadRecord& r = it->second;
    if (inserted) {
        r.id = event.id;
        r.started_at = event.observed_at;
    }
    r.name = event.name;
    r.debug_thread_id = event.debug_thread_id;
    r.alive = event.kind == kRuntimeThreadStarted;
    auto bump = [](std::uint64_t& n) { if (n != UINT64_MAX) ++n; };
    if (event.kind == kRuntimeThreadStarted) {
        r.started_at = event.observed_at;
        r.stopped_at.reset();
        bump(r.start_count);
    } else {
        r.stopped_at = event.observed_at;
        bump(r.stop_count);
    }
}

std::vector<RuntimeThreadSnapshot> runtime_thread_records_to_snapshots(const RuntimeThreadMap& records) {
    std::vector<RuntimeThreadSnapshot> out;
    out.reserve(records.size());
    for (const auto& [id, r] : records) out.push_back(r);
    std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.id < b.id; });
    return out;
}

}  // namespace qel::fx::runtime
