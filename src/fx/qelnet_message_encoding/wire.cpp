#include "fx/qelnet_message_encoding/wire.hpp"

#include <algorithm>
#include <cstring>

namespace qel::fx::qelnet_message_encoding {
namespace {

void put_u64(std::vector<std::uint8_t>& out, std::uint64_t v) {
    for (int i = 0; i < 8; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
std::uint64_t get_u64(const std::uint8_t* p) {
    std::uint64_t v = 0;
    for (int i = 7; i >= 0; --i) v = (v << 8) | p[i];
    return v;
}
template <std::size_t N>
void put(std::vector<std::uint8_t>& out, const std::array<std::uint8_t, N>& a) {
    out.insert(out.end(), a.begin(), a.end());
}
template <std::size_t N>
std::array<std::uint8_t, N> take(const std::uint8_t* p) {
    std::array<std::uint8_t, N> a;
    std::memcpy(a.data(), p, N);
    return a;
}

std::vector<std::uint8_t> session_common(const Token& kind, const MessageId& id, std::size_t body) {
    std::vector<std::uint8_t> out;
    out.reserve(27 + body);
    out.push_back(0x29);
    put_u64(out, 18 + body);
    out.push_back(0x21);
    put(out, kind);
    put(out, id);
    out.push_back(0x4f);
    out.push_back(1);
    return out;
}

bool is_session_kind(const Token& t) {
    return t == kClientHelloToken || t == kSessionAcceptedToken || t == kSessionRejectedToken ||
           t == kDisconnectToken || t == kDisconnectAcceptedToken;
}

}  // namespace

std::vector<std::uint8_t> client_hello(std::uint8_t encoding, const MessageId& id, const NodeId& client) {
    auto out = session_common(kClientHelloToken, id, 18);
    put(out, client);
    out.push_back(0x4f);
    out.push_back(encoding);
    return out;
}

std::vector<std::uint8_t> disconnect_accepted(const MessageId& id) {
    return session_common(kDisconnectAcceptedToken, id, 0);
}

std::optional<SessionFrame> parse_session_frame(std::span<const std::uint8_t> r) {
    if (r.size() < 27 || r[0] != 0x29 || get_u64(&r[1]) != r.size() - 9 || r[9] != 0x21 || r[25] != 0x4f || r[26] != 1)
        return std::nullopt;
    SessionFrame f{take<5>(&r[10]), take<10>(&r[15]), std::nullopt, std::nullopt};
    if (!is_session_kind(f.kind)) return std::nullopt;
    if (f.kind == kClientHelloToken || f.kind == kSessionAcceptedToken) {
        if (r.size() != 45 || r[27] != 0x21 || r[43] != 0x4f || r[44] > 2) return std::nullopt;
        f.identity = take<16>(&r[27]);
        f.encoding = r[44];
    } else if (f.kind == kDisconnectToken || f.kind == kDisconnectAcceptedToken) {
        if (r.size() != 27) return std::nullopt;
    }
    return f;
}

std::vector<std::uint8_t> data_message(const NodeId& origin, const NodeId& target, const MessageId& id,
                                       const ReturnContext& context, std::span<const std::uint8_t> payload) {
    std::vector<std::uint8_t> out;
    out.reserve(104 + payload.size());
    out.push_back(0x29);
    put_u64(out, 52 + 43 + payload.size());
    out.push_back(0x4f);
    out.push_back(1);  // encoding version
    out.push_back(0x4f);
    out.push_back(0);  // hop count
    put(out, origin);
    put(out, target);
    out.push_back(0x21);
    put(out, kDataMessageQelBinaryToken);
    put(out, id);
    out.push_back(0x4f);
    out.push_back(context.disposition);
    put(out, context.gateway);
    out.push_back(0x21);
    put(out, kReturnCapabilityToken);
    put(out, context.capability);
    out.push_back(0x43);
    put_u64(out, static_cast<std::uint64_t>(context.expires_ticks));
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

std::optional<RoutedMessage> parse_routed(std::span<const std::uint8_t> r) {
    if (r.size() < 61 || r[0] != 0x29 || get_u64(&r[1]) != r.size() - 9 || r[9] != 0x4f || r[11] != 0x4f ||
        r[10] != 1 || r[13] != 0x21 || r[29] != 0x21 || r[45] != 0x21)
        return std::nullopt;
    RoutedMessage m{take<5>(&r[46]), take<16>(&r[13]), take<16>(&r[29]), take<10>(&r[51]), {}, std::nullopt, 0};
    const bool data = m.kind == kDataMessageQelBinaryToken;
    const bool delivery_error = m.kind == kDeliveryErrorToken;
    if (!data && !delivery_error) return m;  // control records carry nothing the link reads
    if (r.size() < 104 || r[61] != 0x4f || r[63] != 0x21 || r[79] != 0x21 || r[95] != 0x43 || r[62] > 3 ||
        !std::equal(kReturnCapabilityToken.begin(), kReturnCapabilityToken.end(), &r[80]))
        return std::nullopt;
    if (data) {
        m.payload = r.subspan(104);
    } else {
        if (r.size() != 140 || r[104] != 0x28 || r[105] != 34 || r[106] != 0x21 || r[122] != 0x21 || r[138] != 0x4f ||
            r[139] < 1 || r[139] > 6)
            return std::nullopt;
        m.failed_message = take<10>(&r[128]);
        m.failure_reason = r[139];
    }
    return m;
}

}  // namespace qel::fx::qelnet_message_encoding
