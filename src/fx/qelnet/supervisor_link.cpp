#include "fx/qelnet/supervisor_link.hpp"

#include <sys/random.h>
#include <sys/socket.h>
#include <unistd.h>

#include <condition_variable>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>

#include "fx/local_socket/record_io.hpp"
#include "kit/async/named_thread.hpp"

namespace qel::fx::qelnet {
namespace {

namespace wire = qelnet_message_encoding;
using Clock = std::chrono::steady_clock;

constexpr wire::Token kQelProcessToken{0x53, 0xdc, 0xf5, 0x2f, 0xad};

struct PendingCall {
    std::optional<std::vector<std::uint8_t>> answer;
    std::optional<CallFailure> failure;
};

class Connector {
public:
    Connector(Uid10 uid, Uid10 runtime, std::string path) : uid_(uid), runtime_(runtime), path_(std::move(path)) {}

    void start(const std::shared_ptr<Connector>& self) {
        thread_ = kit::spawn_named_thread("qel-pelmarix-link", [self] { kit::run_reporting_panics([&] { self->run(); }); });
    }

    void stop() {
        {
            std::lock_guard lock(mutex_);
            if (stopped_) return;
            stopped_ = true;
            if (fd_ >= 0) ::shutdown(fd_, SHUT_RDWR);
            for (auto& [id, call] : pending_)
                if (!call.answer && !call.failure) call.failure = CallFailure::NotSent;
        }
        changed_.notify_all();
        if (thread_.joinable()) {
            if (thread_.get_id() == std::this_thread::get_id())
                thread_.detach();
            else
                thread_.join();
        }
    }

    ConnectorStatus status() {
        std::lock_guard lock(mutex_);
        return ConnectorStatus{runtime_, stopped_ ? ConnectorPhase::Stopped : ConnectorPhase::Running, health_, peer_};
    }

    std::expected<std::vector<std::uint8_t>, CallFailure> call(const NodeId& target, const MessageId& id,
                                                               std::span<const std::uint8_t> request,
                                                               std::chrono::milliseconds timeout,
                                                               std::uint64_t expires_at) {
        const auto deadline = Clock::now() + timeout;
        const NodeId& origin = local_node_identity();
        const wire::ReturnContext context{
            1, origin, random_uid10(),
            static_cast<std::int64_t>(std::min<std::uint64_t>(expires_at, INT64_MAX / wire::kTicksPerSecond)) *
                wire::kTicksPerSecond};
        const auto record = wire::data_message(origin, target, id, context, request);
        int fd;
        {
            std::lock_guard lock(mutex_);
            if (stopped_ || fd_ < 0 || health_ != ConnectorHealth::Registered || !peer_) return std::unexpected(CallFailure::NoRoute);
            pending_[id] = PendingCall{};
            fd = fd_;
        }
        bool written;
        {
            std::lock_guard write_lock(write_mutex_);
            written = local_socket::write_record(fd, record).has_value();
        }
        std::unique_lock lock(mutex_);
        if (!written) {
            pending_.erase(id);
            return std::unexpected(CallFailure::NotSent);
        }
        changed_.wait_until(lock, deadline, [&] {
            const auto& p = pending_[id];
            return p.answer || p.failure;
        });
        PendingCall done = std::move(pending_[id]);
        pending_.erase(id);
        if (done.answer) return std::move(*done.answer);
        return std::unexpected(done.failure.value_or(CallFailure::DeadlineElapsed));
    }

private:
    void run() {
        std::uint32_t attempts = 0;
        while (true) {
            {
                std::lock_guard lock(mutex_);
                if (stopped_) return;
            }
            const bool registered = attempt();
            attempts = registered ? 1 : (attempts == UINT32_MAX ? attempts : attempts + 1);
            std::unique_lock lock(mutex_);
            if (stopped_) return;
            health_ = registered || health_ == ConnectorHealth::Reconnecting ? ConnectorHealth::Reconnecting
                                                                               : ConnectorHealth::Connecting;
            peer_.reset();
            changed_.notify_all();
            changed_.wait_for(lock, reconnect_delay(attempts), [&] { return stopped_; });
        }
    }

    // One connection: true when its session registered.
    bool attempt() {
        auto fd = local_socket::connect_record_socket(path_);
        if (!fd) return false;
        {
            std::lock_guard lock(mutex_);
            if (stopped_) {
                ::close(*fd);
                return false;
            }
            fd_ = *fd;
        }
        const MessageId hello_id = random_uid10();
        bool registered = false;
        if (local_socket::write_record(*fd, wire::client_hello(wire::kQelBinaryEncoding, hello_id,
                                                               local_node_identity())))
            registered = session(*fd, hello_id);
        {
            std::lock_guard lock(mutex_);
            fd_ = -1;
        }
        {
            // A caller may be writing on the descriptor: close it only once no write is running.
            std::lock_guard write_lock(write_mutex_);
            ::close(*fd);
        }
        return registered;
    }

    bool session(int fd, const MessageId& hello_id) {
        bool registered = false;
        while (true) {
            auto record = local_socket::read_record(fd);
            if (!record || !*record) return registered;
            const auto& bytes = **record;
            if (auto frame = wire::parse_session_frame(bytes)) {
                if (!registered) {
                    if (frame->kind != wire::kSessionAcceptedToken || frame->id != hello_id ||
                        frame->encoding != wire::kQelBinaryEncoding)
                        return false;
                    std::lock_guard lock(mutex_);
                    peer_ = frame->identity;
                    health_ = ConnectorHealth::Registered;
                    registered = true;
                    changed_.notify_all();
                    continue;
                }
                if (frame->kind == wire::kDisconnectToken) {
                    std::lock_guard write_lock(write_mutex_);
                    (void)local_socket::write_record(fd, wire::disconnect_accepted(frame->id));
                }
                return registered;  // any frame after registration ends the session
            }
            if (!registered) return false;
            auto message = wire::parse_routed(bytes);
            if (!message) return registered;  // a malformed record ends the session
            if (message->target != local_node_identity()) continue;
            std::lock_guard lock(mutex_);
            if (message->kind == wire::kDataMessageQelBinaryToken) {
                auto it = pending_.find(message->id);
                if (it != pending_.end() && !it->second.answer && !it->second.failure)
                    it->second.answer.emplace(message->payload.begin(), message->payload.end());
            } else if (message->kind == wire::kDeliveryErrorToken) {
                auto it = pending_.find(*message->failed_message);
                if (it != pending_.end() && !it->second.answer && !it->second.failure)
                    it->second.failure = message->failure_reason == 1 ? CallFailure::NoRoute : CallFailure::DeliveryFailed;
            }
            changed_.notify_all();
        }
    }

    const Uid10 uid_;
    const Uid10 runtime_;
    const std::string path_;
    std::thread thread_;
    std::mutex mutex_;
    std::mutex write_mutex_;
    std::condition_variable changed_;
    bool stopped_ = false;
    int fd_ = -1;
    ConnectorHealth health_ = ConnectorHealth::Connecting;
    std::optional<NodeId> peer_;
    std::map<MessageId, PendingCall> pending_;
};

struct Registry {
    std::mutex mutex;
    std::optional<Uid10> runtime;
    std::map<Uid10, std::shared_ptr<Connector>> connectors;
};

// Never destroyed: connector threads may still run while the process exits.
Registry& registry() {
    static auto* r = new Registry;
    return *r;
}

std::shared_ptr<Connector> find(const Uid10& uid) {
    std::lock_guard lock(registry().mutex);
    auto it = registry().connectors.find(uid);
    return it == registry().connectors.end() ? nullptr : it->second;
}

}  // namespace

Uid10 random_uid10() {
    Uid10 out;
    std::size_t got = 0;
    while (got < out.size()) {
        const ssize_t r = ::getrandom(out.data() + got, out.size() - got, 0);
        if (r > 0) got += static_cast<std::size_t>(r);
    }
    return out;
}

const NodeId& local_node_identity() {
    static const NodeId id = [] {
        NodeId n{};
        n[0] = 0x21;
        std::memcpy(&n[1], kQelProcessToken.data(), 5);
        const Uid10 uid = random_uid10();
        std::memcpy(&n[6], uid.data(), 10);
        return n;
    }();
    return id;
}

std::optional<Uid10> default_runtime() {
    std::lock_guard lock(registry().mutex);
    return registry().runtime;
}

Uid10 start_default_runtime() {
    std::lock_guard lock(registry().mutex);
    if (!registry().runtime) registry().runtime = random_uid10();
    return *registry().runtime;
}

Uid10 start_connector(const std::string& socket_path) {
    const Uid10 runtime = start_default_runtime();
    std::shared_ptr<Connector> connector;
    Uid10 uid;
    {
        std::lock_guard lock(registry().mutex);
        do uid = random_uid10();
        while (registry().connectors.contains(uid));
        connector = std::make_shared<Connector>(uid, runtime, socket_path);
        registry().connectors.emplace(uid, connector);
    }
    connector->start(connector);
    return uid;
}

void stop_connector(const Uid10& uid) {
    if (auto c = find(uid)) c->stop();
}

std::optional<ConnectorStatus> connector_status(const Uid10& uid) {
    if (auto c = find(uid)) return c->status();
    return std::nullopt;
}

std::expected<std::vector<std::uint8_t>, CallFailure> call(const Uid10& connector, const NodeId& target,
                                                           const MessageId& message_id,
                                                           std::span<const std::uint8_t> request,
                                                           std::chrono::milliseconds timeout,
                                                           std::uint64_t return_expires_at_seconds) {
    auto c = find(connector);
    if (!c) return std::unexpected(CallFailure::NoRoute);
    return c->call(target, message_id, request, timeout, return_expires_at_seconds);
}

std::chrono::milliseconds reconnect_delay(std::uint32_t attempts) {
    switch (attempts) {
        case 0:
        case 1: return std::chrono::milliseconds(1000);
        case 2: return std::chrono::milliseconds(2000);
        case 3: return std::chrono::milliseconds(4000);
        case 4: return std::chrono::milliseconds(8000);
        default: return std::chrono::milliseconds(10000);
    }
}

}  // namespace qel::fx::qelnet
