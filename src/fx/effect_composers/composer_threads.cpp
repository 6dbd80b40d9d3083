#include "fx/effect_composers/composer_threads.hpp"

#include <fmt/format.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>

#include "fx/effect_dispatch/run_effect.hpp"
#include "kit/async/named_thread.hpp"
#include "kit/interpreter_lock.hpp"
#include "kit/panic.hpp"
#include "various/memory/allocator.hpp"

namespace qel::fx::effect_composers {
namespace {

// One call's shared state: its pending count, and the lock that serialises `on_done`.
struct Scope {
    std::mutex mutex;
    std::condition_variable all_done;
    std::size_t running = 0;
    const std::function<void(std::size_t, InnerOutcome)>* on_done = nullptr;
};

struct Job {
    std::uint64_t id;
    layout_types::FXInstance_ instance;
    std::size_t index;
    Scope* scope;
};

void finish(const Job& job, InnerOutcome outcome) {
    std::lock_guard lock(job.scope->mutex);
    try {
        (*job.scope->on_done)(job.index, std::move(outcome));
    }
    QEL_RETHROW_FORCED_UNWIND
    catch (...) {
        // The callbacks only store what they are given; nothing to report to the caller here.
    }
    if (--job.scope->running == 0) job.scope->all_done.notify_all();
}

// Runs the job's effect; the encoding of its result, or none when it ended by a panic.
InnerOutcome run_job(const Job& job) {
    InnerOutcome outcome;
    try {
        // The job's values are scratch: the scope gives the shelf back once the result is copied.
        various::memory::ShelfCallScope shelf;
        const auto result = effect_dispatch::run_fx_instance(job.instance);
        const auto bytes = result.to_bytes();
        outcome.emplace(bytes.begin(), bytes.end());
    } catch (const Panic& p) {
        kit::report_uncaught_panic(p.message());
    } catch (const std::exception& e) {
        kit::report_uncaught_panic(e.what());
    }
    QEL_RETHROW_FORCED_UNWIND
    catch (...) {
        kit::report_uncaught_panic("Box<dyn Any>");
    }
    return outcome;
}

class ComposerThreads {
public:
    ComposerThreads() { pthread_atfork(&before_fork, &after_fork_in_parent, &after_fork_in_child); }

    // Queues the job and makes sure a thread will take it; false (and the job withdrawn) when a
    // needed thread could not be started. The system's error text goes to `error`.
    bool submit(const Job& job, std::string& error) {
        std::unique_lock lock(mutex_);
        const bool idle_thread_waits = idle_ > queue_.size();
        queue_.push_back(job);
        if (idle_thread_waits) {
            wake_.notify_one();
            return true;
        }
        try {
            std::thread([this] { worker(); }).detach();
            ++threads_;
            return true;
        } catch (const std::system_error& e) {
            error = e.what();
            for (auto it = queue_.begin(); it != queue_.end(); ++it) {
                if (it->id == job.id) {
                    queue_.erase(it);
                    return false;
                }
            }
            return true;  // a thread that became idle meanwhile took it
        }
    }

    std::size_t count() {
        std::lock_guard lock(mutex_);
        return threads_;
    }

private:
    [[noreturn]] void worker() {
        std::unique_lock lock(mutex_);
        ++idle_;
        for (;;) {
            wake_.wait(lock, [this] { return !queue_.empty(); });
            --idle_;
            const Job job = queue_.front();
            queue_.pop_front();
            lock.unlock();
            InnerOutcome outcome = run_job(job);
            // Counted idle before its caller can learn that the job ended, so that the caller's
            // next call finds this thread instead of starting another.
            lock.lock();
            ++idle_;
            lock.unlock();
            finish(job, std::move(outcome));
            lock.lock();
        }
    }

    // A child process has none of the parent's threads: it must not count on them (jobs queued
    // for "idle" threads would wait forever). The lock is held across the fork so that the
    // state is copied whole, then the child starts with an empty pool.
    static void before_fork() {
        if (ComposerThreads* self = composer_threads_if_made()) self->mutex_.lock();
    }
    static void after_fork_in_parent() {
        if (ComposerThreads* self = composer_threads_if_made()) self->mutex_.unlock();
    }
    static void after_fork_in_child() {
        ComposerThreads* self = composer_threads_if_made();
        if (!self) return;
        self->queue_.clear();
        self->idle_ = 0;
        self->threads_ = 0;
        new (&self->wake_) std::condition_variable();  // no thread waits on it here
        self->mutex_.unlock();
    }
    static ComposerThreads* composer_threads_if_made();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> queue_;
    std::size_t idle_ = 0;
    std::size_t threads_ = 0;
};

std::atomic<ComposerThreads*> g_composer_threads{nullptr};

ComposerThreads* ComposerThreads::composer_threads_if_made() { return g_composer_threads.load(); }

// Never destroyed: its threads wait for work until the process ends.
ComposerThreads& composer_threads() {
    static ComposerThreads* threads = [] {
        auto* made = new ComposerThreads();
        g_composer_threads.store(made);
        return made;
    }();
    return *threads;
}

std::uint64_t next_job_id() {
    static std::atomic<std::uint64_t> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace

void run_on_composer_threads(std::span<const layout_types::FXInstance_> instances,
                             const std::function<void(std::size_t, InnerOutcome)>& on_done) {
    Scope scope;
    scope.on_done = &on_done;
    std::optional<std::string> spawn_error;
    for (std::size_t i = 0; i < instances.size(); ++i) {
        {
            std::lock_guard lock(scope.mutex);
            ++scope.running;
        }
        std::string error;
        if (!composer_threads().submit(Job{next_job_id(), instances[i], i, &scope}, error)) {
            std::lock_guard lock(scope.mutex);
            --scope.running;
            spawn_error = std::move(error);
            break;
        }
    }
    {
        kit::InterpreterLockReleased unlocked;
        std::unique_lock lock(scope.mutex);
        scope.all_done.wait(lock, [&] { return scope.running == 0; });
    }
    if (spawn_error) qel::panic("failed to spawn thread: " + *spawn_error);
}

std::size_t composer_thread_count() noexcept {
    try {
        return composer_threads().count();
    } catch (...) {
        return 0;
    }
}

}  // namespace qel::fx::effect_composers
