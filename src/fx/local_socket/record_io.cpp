#include "fx/local_socket/record_io.hpp"

#include <fmt/format.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace qel::fx::local_socket {
namespace {

std::string os_error(int err) { return std::strerror(err); }

// Reads exactly n bytes; false with `eof` set when the stream ended first.
bool read_exact(int fd, std::uint8_t* out, std::size_t n, bool& eof, int& err) {
    std::size_t got = 0;
    eof = false;
    while (got < n) {
        const ssize_t r = ::recv(fd, out + got, n - got, 0);
        if (r == 0) {
            eof = true;
            return false;
        }
        if (r < 0) {
            if (errno == EINTR) continue;
            err = errno;
            return false;
        }
        got += static_cast<std::size_t>(r);
    }
    return true;
}

bool write_all(int fd, const std::uint8_t* data, std::size_t n, std::string& error) {
    std::size_t sent = 0;
    while (sent < n) {
        const ssize_t r = ::send(fd, data + sent, n - sent, MSG_NOSIGNAL);
        if (r == 0) {
            error = "write zero";
            return false;
        }
        if (r < 0) {
            if (errno == EINTR) continue;
            error = os_error(errno);
            return false;
        }
        sent += static_cast<std::size_t>(r);
    }
    return true;
}

}  // namespace

std::expected<int, std::string> connect_record_socket(const std::string& path) {
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    if (path.empty() || path.size() >= sizeof(addr.sun_path) || path.find('\0') != std::string::npos)
        return std::unexpected(std::string("connect failed: ") + os_error(EINVAL));
    std::memcpy(addr.sun_path, path.data(), path.size());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return std::unexpected("connect failed: " + os_error(errno));
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof(addr)) != 0) {
        const int err = errno;
        ::close(fd);
        return std::unexpected("connect failed: " + os_error(err));
    }
    // The socket's path is predictable and may sit in a shared directory, so a process of
    // another user could be listening there: only a peer of this process's own user is spoken to.
    ucred peer{};
    socklen_t peer_size = sizeof(peer);
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &peer_size) != 0) {
        ::close(fd);
        return std::unexpected(std::string("connect failed: Could not verify LocalSocket peer credentials"));
    }
    if (peer.uid != ::geteuid()) {
        ::close(fd);
        return std::unexpected(
            fmt::format("connect failed: LocalSocket peer uid {} does not match current uid {}", peer.uid, ::geteuid()));
    }
    // The system's buffer sizes serve when these cannot be set.
    const int size = 262'144;
    ::setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &size, sizeof(size));
    ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &size, sizeof(size));
    const timeval write_limit{5, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &write_limit, sizeof(write_limit));
    return fd;
}

std::expected<std::optional<std::vector<std::uint8_t>>, std::string> read_record(int fd) {
    std::uint8_t head[8];
    bool eof = false;
    int err = 0;
    if (!read_exact(fd, head, 8, eof, err)) {
        if (eof) return std::optional<std::vector<std::uint8_t>>{};
        return std::unexpected("could not read LocalSocket record length: " + os_error(err));
    }
    std::uint64_t length = 0;
    for (std::uint8_t b : head) length = (length << 8) | b;
    if (length > kRecordLimit)
        return std::unexpected(
            fmt::format("LocalSocket Messaging record exceeds {} byte limit: {}", kRecordLimit, length));
    std::vector<std::uint8_t> body(static_cast<std::size_t>(length));
    if (length > 0 && !read_exact(fd, body.data(), body.size(), eof, err))
        return std::unexpected("could not read LocalSocket record body: " + (eof ? std::string("early eof") : os_error(err)));
    return std::optional<std::vector<std::uint8_t>>(std::move(body));
}

std::expected<void, std::string> write_record(int fd, std::span<const std::uint8_t> record) {
    if (record.size() > kRecordLimit)
        return std::unexpected(
            fmt::format("LocalSocket Messaging record exceeds {} byte limit: {}", kRecordLimit, record.size()));
    std::uint8_t head[8];
    std::uint64_t length = record.size();
    for (int i = 7; i >= 0; --i) {
        head[i] = static_cast<std::uint8_t>(length & 0xff);
        length >>= 8;
    }
    std::string error;
    if (!write_all(fd, head, 8, error)) return std::unexpected("could not write LocalSocket record length: " + error);
    if (!write_all(fd, record.data(), record.size(), error))
        return std::unexpected("could not write LocalSocket record body: " + error);
    return {};
}

}  // namespace qel::fx::local_socket
