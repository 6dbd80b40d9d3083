#pragma once
// Records on a Unix-domain stream socket: an 8-byte big-endian length, then that many bytes.
// Nothing else is on the stream, so a record's bytes are handed on unchanged; the limit keeps a
// peer from making this process allocate without bound.
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace qel::fx::local_socket {

inline constexpr std::uint64_t kRecordLimit = 67'108'864;

// Connects a stream socket to `path` (blocking), refuses a listener that runs as another user
// and sets the buffers; the descriptor, or "connect failed: <reason>".
std::expected<int, std::string> connect_record_socket(const std::string& path);

// Reads one record. None at a clean end of the stream (also inside the length); an error text
// otherwise.
std::expected<std::optional<std::vector<std::uint8_t>>, std::string> read_record(int fd);

// Writes one record completely (the socket's send time-out bounds a stuck peer).
std::expected<void, std::string> write_record(int fd, std::span<const std::uint8_t> record);

}  // namespace qel::fx::local_socket
