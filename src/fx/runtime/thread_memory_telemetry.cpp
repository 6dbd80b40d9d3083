#include "fx/runtime/thread_memory_telemetry.hpp"

#include <algorithm>
#include <limits>
#include <memory>
#include <system_error>

#include "fx/runtime/telemetry.hpp"
#include "kit/async/named_thread.hpp"
#include "kit/panic.hpp"
#include "various/memory/allocator.hpp"

namespace qel::fx::runtime {

std::atomic<std::uint64_t> NEXT_THREAD_MEMORY_ID{1};
kit::PoisonMutex<ThreadMemoryHistoryMap>& THREAD_MEMORY_EVENTS = *new kit::PoisonMutex<ThreadMemoryHistoryMap>();
std::atomic<std::uint64_t> THREAD_MEMORY_EVENTS_DROPPED{0};
std::atomic<bool> THREAD_MEMORY_REPORTING_ENABLED{false};
std::atomic<std::uint64_t> THREAD_MEMORY_REPORTING_EPOCH{0};
kit::LazyCell<kit::Sender<ThreadMemoryEvent>>& THREAD_MEMORY_EVENT_TX = *new kit::LazyCell<kit::Sender<ThreadMemoryEvent>>();

namespace {

struct ReportingCache {
    bool enabled = false;
    std::uint64_t epoch = 0;
    std::uint64_t id = 0;  // 0: not taken yet
    std::uint64_t sequence = 0;
};
constinit thread_local ReportingCache REPORTING{};

AllocatorView view_of(const std::optional<various::memory::AllocatorSpan>& span) {
    if (!span) return {};
    return {true, span->start, span->current, span->end};
}

}  // namespace

std::string_view thread_memory_reason_name(ThreadMemoryReason reason) noexcept {
    switch (reason) {
        case ThreadMemoryReason::user_code_start: return "user_code_start";
        case ThreadMemoryReason::user_code_end: return "user_code_end";
        case ThreadMemoryReason::manual: return "manual";
    }
    return "manual";
}

kit::Sender<ThreadMemoryEvent>& thread_memory_event_tx() {
    return THREAD_MEMORY_EVENT_TX.get_or_init(start_thread_memory_event_collector);
}

void maybe_report_thread_allocator_memory(ThreadMemoryReason reason) {
    if (!THREAD_MEMORY_REPORTING_ENABLED.load(std::memory_order_acquire)) return;
    ReportingCache& cache = REPORTING;
    const std::uint64_t epoch = THREAD_MEMORY_REPORTING_EPOCH.load(std::memory_order_acquire);
    if (epoch != cache.epoch) {
        cache.enabled = THREAD_MEMORY_REPORTING_ENABLED.load(std::memory_order_acquire);
        cache.epoch = epoch;
    }
    if (!cache.enabled) return;
    if (cache.id == 0) cache.id = NEXT_THREAD_MEMORY_ID.fetch_add(1, std::memory_order_relaxed);
    if (cache.sequence != std::numeric_limits<std::uint64_t>::max()) ++cache.sequence;
    ThreadMemoryEvent event;
    event.thread_id = cache.id;
    event.sequence = cache.sequence;
    event.reason = reason;
    event.shelf = view_of(various::memory::shelf_allocator_span_this_thread());
    event.scratch = view_of(various::memory::scratch_allocator_span_this_thread());
    event.observed_at = unix_millis_now();
    if (!thread_memory_event_tx().try_send(event))
        THREAD_MEMORY_EVENTS_DROPPED.fetch_add(1, std::memory_order_relaxed);
}

kit::Sender<ThreadMemoryEvent> start_thread_memory_event_collector() {
    auto [tx, rx] = kit::channel<ThreadMemoryEvent>(kThreadMemoryEventCapacity);
    auto receiver = std::make_shared<kit::Receiver<ThreadMemoryEvent>>(std::move(rx));
    try {
        kit::spawn_named_thread("qel-thread-memory-telemetry", [receiver] {
            while (auto event = receiver->blocking_recv()) {
                auto locked = THREAD_MEMORY_EVENTS.lock();
                auto histories = locked ? std::move(*locked) : std::move(locked.error()).into_inner();
                apply_thread_memory_event(*histories, *event);
            }
        }).detach();
    } catch (const std::system_error& e) {
        panic("failed to start qel thread-memory telemetry collector: " + os_error_debug(e));
    }
    return std::move(tx);
}

void apply_thread_memory_event(ThreadMemoryHistoryMap& histories, const ThreadMemoryEvent& event) {
    auto& history = histories[event.thread_id];
    if (history.size() >= kThreadMemoryHistory) history.pop_front();
    history.push_back(event);
}

std::vector<ThreadMemoryThreadEvents> thread_memory_threads_from_events(const ThreadMemoryHistoryMap& histories) {
    std::vector<ThreadMemoryThreadEvents> out;
    out.reserve(histories.size());
    for (const auto& [id, history] : histories) out.push_back({id, {history.begin(), history.end()}});
    std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.id < b.id; });
    return out;
}

std::uint64_t set_thread_memory_reporting(bool enabled) {
    THREAD_MEMORY_REPORTING_ENABLED.store(enabled, std::memory_order_release);
    std::uint64_t previous = THREAD_MEMORY_REPORTING_EPOCH.load(std::memory_order_acquire);
    // Saturating: the epoch stops at the largest value instead of wrapping back to a value a
    // thread may have cached.
    while (previous != std::numeric_limits<std::uint64_t>::max() &&
           !THREAD_MEMORY_REPORTING_EPOCH.compare_exchange_weak(previous, previous + 1, std::memory_order_acq_rel,
                                                                std::memory_order_acquire)) {
    }
    return previous == std::numeric_limits<std::uint64_t>::max() ? previous : previous + 1;
}

}  // namespace qel::fx::runtime
