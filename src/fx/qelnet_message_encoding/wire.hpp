#pragma once
// The byte layouts a node speaks with its peer over a messaging session: the session frames of
// the handshake and of a disconnect, and the routed messages that carry data between nodes.
// Both are values of the value encoding (an Array2 of complete values), written byte by byte.
// Only what the supervisor link uses is here: building a hello, a disconnect answer and a data
// message with a return context, and reading the frames and routed messages that come back.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace qel::fx::qelnet_message_encoding {

using NodeId = std::array<std::uint8_t, 16>;  // 0x21, a type token, ten UID bytes
using MessageId = std::array<std::uint8_t, 10>;
using Token = std::array<std::uint8_t, 5>;

inline constexpr Token kClientHelloToken{0x0c, 0x70, 0x21, 0x74, 0x88};
inline constexpr Token kSessionAcceptedToken{0xfe, 0xb8, 0x7e, 0x06, 0x89};
inline constexpr Token kSessionRejectedToken{0xd4, 0xa2, 0x20, 0x1d, 0xfc};
inline constexpr Token kDisconnectToken{0xdb, 0x1c, 0xf4, 0x18, 0x24};
inline constexpr Token kDisconnectAcceptedToken{0xbc, 0x76, 0x00, 0x28, 0xa4};

inline constexpr Token kDataMessageQelBinaryToken{0xa9, 0xe4, 0x82, 0x18, 0x11};
inline constexpr Token kDeliveryErrorToken{0xba, 0xc2, 0x3e, 0x07, 0x86};
inline constexpr Token kReturnCapabilityToken{0x33, 0x10, 0x40, 0xb7, 0x1c};

inline constexpr std::uint8_t kQelBinaryEncoding = 0;
inline constexpr std::int64_t kTicksPerSecond = 100'000'000;

// Session frames: 27 common bytes, then the body.
std::vector<std::uint8_t> client_hello(std::uint8_t encoding, const MessageId& id, const NodeId& client);
std::vector<std::uint8_t> disconnect_accepted(const MessageId& id);

struct SessionFrame {
    Token kind;
    MessageId id;
    std::optional<NodeId> identity;      // hello and accepted
    std::optional<std::uint8_t> encoding;  // hello and accepted
};
// A valid session frame (checked header, version, kind, size and body), or none.
std::optional<SessionFrame> parse_session_frame(std::span<const std::uint8_t> record);

struct ReturnContext {
    std::uint8_t disposition;  // 1 open: replies go back to the origin
    NodeId gateway;
    MessageId capability;
    std::int64_t expires_ticks;
};

// A data message with a binary value as payload: 61 header bytes, 43 of return context, payload.
std::vector<std::uint8_t> data_message(const NodeId& origin, const NodeId& target, const MessageId& id,
                                       const ReturnContext& context, std::span<const std::uint8_t> payload);

struct RoutedMessage {
    Token kind;
    NodeId origin;
    NodeId target;
    MessageId id;
    std::span<const std::uint8_t> payload;     // data messages: the bytes from 104
    std::optional<MessageId> failed_message;   // delivery errors
    std::uint8_t failure_reason = 0;           // delivery errors
};
// A routed message whose common header and return context are well formed, or none.
std::optional<RoutedMessage> parse_routed(std::span<const std::uint8_t> record);

}  // namespace qel::fx::qelnet_message_encoding
