#include "fx/log_store/log_store.hpp"

#include <charconv>
#include <cmath>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <shared_mutex>
#include <thread>

#include "kit/async/named_thread.hpp"
#include "kit/panic.hpp"

namespace qel::fx::log_store {

std::atomic<std::uint64_t> GLOBAL_LOG_LEVEL_BITS{std::bit_cast<std::uint64_t>(2.0)};

bool set_global_log_level(double level) noexcept {
    if (!std::isfinite(level)) return false;
    GLOBAL_LOG_LEVEL_BITS.store(std::bit_cast<std::uint64_t>(level), std::memory_order_relaxed);
    return true;
}

namespace {

constexpr std::size_t kChannelCapacity = 8192;

std::atomic<std::uint64_t> NEXT_LOG_SEQUENCE{1};
std::atomic<std::uint64_t> NEXT_LOG_SCOPE_ID{1};
thread_local bool IN_LOG_DISPATCH = false;
thread_local std::int64_t THREAD_ID = 0;
thread_local bool THREAD_ID_CACHED = false;

// The store behind a read-write lock that stays poisoned once a writer failed inside it. Never
// destroyed: the collector may still hold it while the process exits.
struct GuardedStore {
    std::shared_mutex lock;
    bool poisoned = false;
    LogStore store;
};

GuardedStore& log_store_cell() {
    static GuardedStore* cell = new GuardedStore();
    return *cell;
}

// Takes the store for writing and runs `write` unless it is poisoned; a failure inside poisons
// it. Returns false when the store was poisoned.
template <class F>
bool write_store(F&& write) {
    GuardedStore& g = log_store_cell();
    std::unique_lock lock(g.lock);
    if (g.poisoned) return false;
    try {
        write(g.store);
    } catch (...) {
        g.poisoned = true;
        throw;
    }
    return true;
}

// The bounded channel from producers to the collector. It closes only if its collector ends.
class LogChannel {
public:
    enum class Sent { Ok, Full, Closed };

    Sent try_send(LogRecord& record) {
        std::lock_guard lock(mutex_);
        if (closed_) return Sent::Closed;
        if (queue_.size() >= kChannelCapacity) return Sent::Full;
        queue_.push_back(std::move(record));
        ready_.notify_one();
        return Sent::Ok;
    }

    // Waits for at least one record and moves every waiting record into `batch`; false when the
    // channel is closed and empty.
    bool receive_all(std::vector<LogRecord>& batch) {
        std::unique_lock lock(mutex_);
        ready_.wait(lock, [&] { return !queue_.empty() || closed_; });
        if (queue_.empty()) return false;
        while (!queue_.empty()) {
            batch.push_back(std::move(queue_.front()));
            queue_.pop_front();
        }
        return true;
    }

    void close() {
        std::lock_guard lock(mutex_);
        closed_ = true;
        ready_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<LogRecord> queue_;
    bool closed_ = false;
};

// The collector: numbers every batch in arrival order and stores it under one lock. Until log
// subscriptions exist every batch takes the store-only path.
void log_collector(LogChannel* channel) {
    std::vector<LogRecord> batch;
    batch.reserve(256);
    try {
        while (channel->receive_all(batch)) {
            for (auto& r : batch) r.sequence = NEXT_LOG_SEQUENCE.fetch_add(1, std::memory_order_relaxed);
            try {
                write_store([&](LogStore& s) {
                    for (auto& r : batch) retain_record(s, std::move(r));
                });
            }
            QEL_RETHROW_FORCED_UNWIND
            catch (...) {
                // The store is poisoned now; later batches are dropped by write_store.
            }
            batch.clear();
        }
    }
    QEL_RETHROW_FORCED_UNWIND
    catch (...) {
        // From here on producers store directly.
        channel->close();
    }
}

// Created by the first record outside log dispatch; creating it starts the collector. Never
// destroyed, so the collector never meets a dead channel.
LogChannel& log_channel() {
    static LogChannel* channel = [] {
        auto* c = new LogChannel();
        try {
            kit::spawn_named_thread("qel-log-collector", [c] { log_collector(c); }).detach();
        } catch (...) {
            c->close();  // no collector: every record is stored directly
        }
        return c;
    }();
    return *channel;
}

void store_directly(LogRecord record) {
    try {
        write_store([&](LogStore& s) {
            record.sequence = NEXT_LOG_SEQUENCE.fetch_add(1, std::memory_order_relaxed);
            retain_record(s, std::move(record));
        });
    }
    QEL_RETHROW_FORCED_UNWIND
    catch (...) {
        // The store is poisoned now; the record is dropped as it would be on a poisoned store.
    }
}

}  // namespace

std::shared_ptr<ScopedLogHandle> ScopedLogHandle::create(LogRetention retention, std::uint64_t max_entries) {
    auto h = std::make_shared<ScopedLogHandle>();
    h->retention = retention;
    h->max_entries = max_entries < 1 ? 1 : max_entries;
    h->scope_id = NEXT_LOG_SCOPE_ID.fetch_add(1, std::memory_order_relaxed);
    return h;
}

void retain_record(LogStore& store, LogRecord record) {
    if (!record.scope) {
        store.global.push_back(std::move(record));
        return;
    }
    std::shared_ptr<ScopedLogHandle> scope = record.scope;
    if (scope->retention == LogRetention::NoRetention) {
        scope->retained.store(0, std::memory_order_relaxed);
        return;
    }
    auto& queue = store.scoped[scope->scope_id];
    switch (scope->retention) {
    case LogRetention::KeepLast:
        if (queue.size() >= scope->max_entries) {
            queue.pop_front();
            scope->retention_evicted.fetch_add(1, std::memory_order_relaxed);
        }
        break;
    case LogRetention::KeepFirst:
        if (queue.size() >= scope->max_entries) {
            scope->retention_dropped.fetch_add(1, std::memory_order_relaxed);
            scope->retained.store(queue.size(), std::memory_order_relaxed);
            return;
        }
        break;
    default:
        break;
    }
    queue.push_back(std::move(record));
    scope->retained.store(queue.size(), std::memory_order_relaxed);
}

void add_record_to_log(LogRecord record) {
    if (IN_LOG_DISPATCH) {
        store_directly(std::move(record));
        return;
    }
    switch (log_channel().try_send(record)) {
    case LogChannel::Sent::Ok:
        return;
    case LogChannel::Sent::Full:
        if (record.scope) record.scope->ingress_dropped.fetch_add(1, std::memory_order_relaxed);
        return;
    case LogChannel::Sent::Closed:
        store_directly(std::move(record));
        return;
    }
}

void add_pre_enriched_log_bytes_at_level(std::uint8_t origin, LogContent content, double level) {
    if (!std::isfinite(level) || !log_level_allows(level)) return;
    add_record_to_log(LogRecord{std::move(content), current_thread_id(), 0, nullptr, origin});
}

void add_pre_enriched_scoped_log_bytes_at(std::uint8_t origin, LogContent content,
                                          std::shared_ptr<ScopedLogHandle> scope) {
    scope->produced.fetch_add(1, std::memory_order_relaxed);
    add_record_to_log(LogRecord{std::move(content), current_thread_id(), 0, std::move(scope), origin});
}

std::int64_t parse_thread_id_text(std::string_view text) {
    auto at = text.find("ThreadId(");
    std::string_view rest = at == std::string_view::npos ? std::string_view{} : text.substr(at + 9);
    while (rest.ends_with(')')) rest.remove_suffix(1);
    if (rest.starts_with('+')) rest.remove_prefix(1);  // an explicit sign is allowed
    std::int64_t v = 0;
    auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), v);
    if (rest.empty() || ec != std::errc() || end != rest.data() + rest.size()) return 0;
    return v;
}

std::int64_t current_thread_id() {
    if (!THREAD_ID_CACHED) {
        THREAD_ID = parse_thread_id_text(kit::current_thread_id_debug());
        THREAD_ID_CACHED = true;
    }
    return THREAD_ID;
}

void set_in_log_dispatch(bool on) noexcept { IN_LOG_DISPATCH = on; }
bool in_log_dispatch() noexcept { return IN_LOG_DISPATCH; }

bool read_log_store(const std::function<void(const LogStore&)>& reader) {
    GuardedStore& g = log_store_cell();
    std::shared_lock lock(g.lock);
    if (g.poisoned) return false;
    reader(g.store);
    return true;
}

}  // namespace qel::fx::log_store
