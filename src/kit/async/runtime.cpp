#include "kit/async/runtime.hpp"

#include <atomic>

#include "kit/async/named_thread.hpp"

namespace qel::kit {
namespace {

thread_local Runtime* tl_current = nullptr;    // the runtime this thread is in
thread_local Runtime* tl_worker_of = nullptr;  // the runtime whose scheduling role it holds now
thread_local Runtime* tl_driving = nullptr;    // the current-thread runtime it is driving

// How long an idle stand-in sleeps before it checks whether the lender took its role back.
constexpr auto kStandInPoll = std::chrono::milliseconds(20);

void run_hook(const std::function<void()>& hook) {
    if (hook) run_reporting_panics(hook);
}

// Runs handlers of the context until the context stops; a panic escaping a handler is reported
// and the thread goes on serving the runtime.
template <class RunOnce>
void serve(boost::asio::io_context& ctx, RunOnce run_once) {
    for (;;) {
        try {
            if (!run_once()) return;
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
}

}  // namespace

namespace detail {
struct LentRole {
    std::atomic<bool> taken_back{false};
};
}  // namespace detail

// The context always uses the locking scheduler: with a concurrency hint of 1 Asio keeps what a
// thread posts from inside a handler in that thread's private queue until the handler returns,
// which a worker blocked in block_in_place would never do, so its stand-in could not see it.
Runtime::Runtime(RuntimeConfig config) : config_(std::move(config)), ctx_(BOOST_ASIO_CONCURRENCY_HINT_SAFE) {
    if (config_.flavor == RuntimeFlavor::CurrentThread) return;
    if (config_.worker_threads == 0) panic("worker_threads must be at least 1");
    work_.emplace(ctx_.get_executor());
    try {
        for (std::size_t i = 0; i < config_.worker_threads; ++i)
            workers_.push_back(spawn_named_thread(config_.thread_name, [this] { worker_main(); }));
    } catch (...) {
        work_.reset();
        ctx_.stop();
        for (auto& t : workers_) t.join();
        throw;
    }
}

Runtime::~Runtime() {
    work_.reset();
    ctx_.stop();
    for (auto& t : workers_) t.join();
    std::unique_lock lock(pool_mutex_);
    stopping_ = true;
    pool_cv_.notify_all();
    pool_gone_cv_.wait(lock, [this] { return pool_threads_ == 0; });
}

Runtime* Runtime::current() noexcept { return tl_current; }

Runtime::EnterGuard::EnterGuard(Runtime* rt) : previous_(tl_current) { tl_current = rt; }
Runtime::EnterGuard::~EnterGuard() { tl_current = previous_; }

void Runtime::worker_main() {
    tl_current = this;
    tl_worker_of = this;
    run_hook(config_.on_thread_start);
    serve(ctx_, [this] {
        ctx_.run();
        return false;
    });
    tl_worker_of = nullptr;
    run_hook(config_.on_thread_stop);
}

std::size_t Runtime::blocking_threads() const {
    std::lock_guard lock(pool_mutex_);
    return pool_threads_;
}

void Runtime::spawn_blocking_detached(std::function<void()> job) {
    std::lock_guard lock(pool_mutex_);
    if (stopping_) return;
    pool_jobs_.push_back(std::move(job));
    if (pool_idle_ > 0) {
        pool_cv_.notify_one();
        return;
    }
    if (pool_threads_ >= config_.max_blocking_threads) return;  // a busy thread will take it
    ++pool_threads_;
    try {
        spawn_named_thread(config_.thread_name, [this] { blocking_main(); }).detach();
    } catch (...) {
        --pool_threads_;
        if (pool_threads_ == 0) {
            // Nothing would ever run the job: give the failure to the caller.
            pool_jobs_.pop_back();
            throw;
        }
    }
}

void Runtime::blocking_main() {
    tl_current = this;
    run_hook(config_.on_thread_start);
    std::unique_lock lock(pool_mutex_);
    for (;;) {
        if (pool_jobs_.empty()) {
            if (stopping_) break;
            ++pool_idle_;
            bool woke = pool_cv_.wait_for(lock, config_.blocking_keep_alive,
                                          [this] { return !pool_jobs_.empty() || stopping_; });
            --pool_idle_;
            if (!woke) break;  // idle for too long
            continue;
        }
        auto job = std::move(pool_jobs_.front());
        pool_jobs_.pop_front();
        lock.unlock();
        run_reporting_panics(job);
        lock.lock();
    }
    lock.unlock();
    run_hook(config_.on_thread_stop);
    tl_current = nullptr;
    lock.lock();
    --pool_threads_;
    pool_gone_cv_.notify_all();
    // Nothing of the runtime is touched after the lock is released.
}

namespace detail {

BlockInPlace::BlockInPlace() {
    if (tl_current && tl_current->flavor() == RuntimeFlavor::CurrentThread)
        panic("can call blocking only when running on the multi-threaded runtime");
    worker_of_ = tl_worker_of;
    if (!worker_of_) return;  // not a worker: just block
    tl_worker_of = nullptr;
    lent_ = std::make_shared<LentRole>();
    Runtime* rt = worker_of_;
    // A blocking thread takes the role up: it serves the runtime until the lender is back. If
    // the lender is back before the thread starts, the job ends at once.
    rt->spawn_blocking_detached([rt, lent = lent_] {
        if (lent->taken_back.load(std::memory_order_acquire)) return;
        Runtime* saved = tl_worker_of;
        tl_worker_of = rt;
        auto& ctx = rt->context();
        serve(ctx, [&] {
            while (!lent->taken_back.load(std::memory_order_acquire) && !ctx.stopped())
                ctx.run_one_for(kStandInPoll);
            return false;
        });
        tl_worker_of = saved;
    });
}

BlockInPlace::~BlockInPlace() {
    if (!worker_of_) return;
    lent_->taken_back.store(true, std::memory_order_release);
    boost::asio::post(worker_of_->context(), [] {});  // wakes an idle stand-in
    tl_worker_of = worker_of_;
}

void drive_current_thread_until(Runtime& rt, const bool& done) {
    if (tl_driving == &rt) panic("Cannot start a runtime from within a runtime. This happens because a function attempted to block the current thread while the thread is being used to drive asynchronous tasks.");
    std::lock_guard driving(rt.driving_mutex_);
    Runtime* saved = tl_driving;
    tl_driving = &rt;
    struct Restore {
        Runtime* saved;
        ~Restore() { tl_driving = saved; }
    } restore{saved};
    rt.ctx_.restart();
    while (!done) {
        if (rt.ctx_.run_one() == 0) rt.ctx_.restart();
    }
}

}  // namespace detail
}  // namespace qel::kit
