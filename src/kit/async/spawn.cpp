#include "kit/async/spawn.hpp"

#include <boost/system/system_error.hpp>

namespace qel::kit {

namespace detail {
JoinError join_error_from(std::exception_ptr e) {
    try {
        std::rethrow_exception(e);
    } catch (const Panic& p) {
        report_uncaught_panic(p.message());
        return {JoinError::Kind::Panicked, p.message()};
    } catch (const boost::system::system_error& s) {
        if (s.code() == boost::asio::error::operation_aborted) return {JoinError::Kind::Cancelled, {}};
        report_uncaught_panic(s.what());
        return {JoinError::Kind::Panicked, s.what()};
    } catch (const std::exception& x) {
        report_uncaught_panic(x.what());
        return {JoinError::Kind::Panicked, x.what()};
    }
    QEL_RETHROW_FORCED_UNWIND
    catch (...) {
        report_uncaught_panic("Box<dyn Any>");
        return {JoinError::Kind::Panicked, "Box<dyn Any>"};
    }
}
}  // namespace detail

Task<void> sleep(std::chrono::steady_clock::duration d) {
    boost::asio::steady_timer timer(co_await boost::asio::this_coro::executor, d);
    co_await timer.async_wait(boost::asio::use_awaitable);
}

TaskTracker::Token::Token(std::shared_ptr<State> s) : s_(std::move(s)) {
    std::lock_guard lock(s_->mutex);
    ++s_->live;
}

TaskTracker::Token::~Token() {
    if (!s_) return;
    std::lock_guard lock(s_->mutex);
    --s_->live;
    s_->notify_all_locked();
}

void TaskTracker::close() {
    std::lock_guard lock(s_->mutex);
    s_->closed = true;
    s_->notify_all_locked();
}

void TaskTracker::reopen() {
    std::lock_guard lock(s_->mutex);
    s_->closed = false;
}

bool TaskTracker::is_closed() const {
    std::lock_guard lock(s_->mutex);
    return s_->closed;
}

std::size_t TaskTracker::len() const {
    std::lock_guard lock(s_->mutex);
    return s_->live;
}

Task<void> TaskTracker::wait() const {
    auto* s = s_.get();
    return detail::WaitSet::wait(s_, [s] { return s->closed && s->live == 0; });
}

void TaskTracker::wait_blocking() const {
    std::unique_lock lock(s_->mutex);
    auto* s = s_.get();
    s->wait_blocking(lock, [s] { return s->closed && s->live == 0; });
}

}  // namespace qel::kit
