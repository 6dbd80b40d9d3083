#include "kit/async/cancellation.hpp"

namespace qel::kit {

CancellationToken::CancellationToken() : node_(std::make_shared<Node>()) {}

void CancellationToken::cancel() const {
    // Iterative, so that a deep chain of children cannot exhaust the stack.
    std::vector<std::shared_ptr<Node>> pending{node_};
    while (!pending.empty()) {
        auto node = std::move(pending.back());
        pending.pop_back();
        std::vector<std::weak_ptr<Node>> children;
        {
            std::lock_guard lock(node->mutex);
            if (node->cancelled) continue;
            node->cancelled = true;
            children = std::move(node->children);
            node->children.clear();
            node->notify_all_locked();
        }
        for (auto& w : children)
            if (auto c = w.lock()) pending.push_back(std::move(c));
    }
}

bool CancellationToken::is_cancelled() const {
    std::lock_guard lock(node_->mutex);
    return node_->cancelled;
}

CancellationToken CancellationToken::child_token() const {
    auto child = std::make_shared<Node>();
    std::lock_guard lock(node_->mutex);
    if (node_->cancelled) {
        child->cancelled = true;
    } else {
        auto& kids = node_->children;
        // Forget children that are gone, so a long-lived parent does not grow without bound.
        if (kids.size() >= 16 && (kids.size() & (kids.size() - 1)) == 0)
            std::erase_if(kids, [](const std::weak_ptr<Node>& w) { return w.expired(); });
        kids.push_back(child);
    }
    return CancellationToken(std::move(child));
}

Task<void> CancellationToken::cancelled() const {
    auto* n = node_.get();
    return detail::WaitSet::wait(node_, [n] { return n->cancelled; });
}

void CancellationToken::wait_cancelled_blocking() const {
    std::unique_lock lock(node_->mutex);
    auto* n = node_.get();
    n->wait_blocking(lock, [n] { return n->cancelled; });
}

}  // namespace qel::kit
