#pragma once
// Cancellation tokens. Cancelling a token cancels its children (and theirs), never its parent;
// a child made from a cancelled token starts cancelled.
#include <memory>
#include <utility>
#include <vector>

#include "kit/async/task.hpp"

namespace qel::kit {

class DropGuard;

class CancellationToken {
public:
    CancellationToken();

    void cancel() const;
    bool is_cancelled() const;
    CancellationToken child_token() const;

    // Completes once the token is cancelled.
    Task<void> cancelled() const;
    // For threads outside the runtime.
    void wait_cancelled_blocking() const;

    // Cancels the token when the guard goes out of scope.
    DropGuard drop_guard() const;

private:
    struct Node : detail::WaitSet {
        bool cancelled = false;
        std::vector<std::weak_ptr<Node>> children;
    };
    explicit CancellationToken(std::shared_ptr<Node> n) : node_(std::move(n)) {}
    std::shared_ptr<Node> node_;
};

// Cancels its token when it goes out of scope, unless disarmed.
class DropGuard {
public:
    explicit DropGuard(CancellationToken t) : token_(std::move(t)) {}
    DropGuard(DropGuard&& o) noexcept : token_(o.token_), armed_(std::exchange(o.armed_, false)) {}
    ~DropGuard() {
        if (armed_) token_.cancel();
    }
    CancellationToken disarm() && {
        armed_ = false;
        return token_;
    }

private:
    CancellationToken token_;
    bool armed_ = true;
};

inline DropGuard CancellationToken::drop_guard() const { return DropGuard(*this); }

}  // namespace qel::kit
