#include "various/utf8.hpp"

#include <cstdint>
#include <cstring>

namespace qel::various {

namespace {

// How many bytes of the sequence at the start are a well-formed prefix: the whole sequence
// when complete, else the maximal subpart that an error replaces (at least 1).
struct Scan {
    std::size_t valid_prefix;
    bool complete;
};

Scan scan(std::string_view b) noexcept {
    auto at = [&](std::size_t i) { return static_cast<std::uint8_t>(b[i]); };
    std::uint8_t lead = at(0);
    if (lead < 0x80) return {1, true};
    std::size_t need;
    std::uint8_t lo = 0x80, hi = 0xBF;  // range of the first continuation byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        need = 1;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        need = 2;
        if (lead == 0xE0) lo = 0xA0;
        if (lead == 0xED) hi = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        need = 3;
        if (lead == 0xF0) lo = 0x90;
        if (lead == 0xF4) hi = 0x8F;
    } else {
        return {1, false};
    }
    std::size_t i = 1;
    for (; i <= need; ++i) {
        if (i >= b.size()) return {i, false};
        std::uint8_t c = at(i);
        bool ok = i == 1 ? (c >= lo && c <= hi) : (c >= 0x80 && c <= 0xBF);
        if (!ok) return {i, false};
    }
    return {i, true};
}

}  // namespace

std::size_t utf8_sequence_length(std::string_view bytes) noexcept {
    if (bytes.empty()) return 0;
    Scan s = scan(bytes);
    return s.complete ? s.valid_prefix : 0;
}

bool is_valid_utf8(std::string_view bytes) noexcept {
    constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;
    while (!bytes.empty()) {
        // Runs of ASCII, the common case, pass 16 bytes at a time: each such byte is a whole
        // character on its own.
        while (bytes.size() >= 16) {
            std::uint64_t a, b;
            std::memcpy(&a, bytes.data(), 8);
            std::memcpy(&b, bytes.data() + 8, 8);
            if ((a | b) & kHighBits) break;
            bytes.remove_prefix(16);
        }
        if (bytes.empty()) break;
        // A short text, or the tail of a long one: 8 ASCII bytes at once, then one ASCII byte
        // without looking for a sequence.
        if (bytes.size() >= 8) {
            std::uint64_t a;
            std::memcpy(&a, bytes.data(), 8);
            if (!(a & kHighBits)) {
                bytes.remove_prefix(8);
                continue;
            }
        }
        if (static_cast<std::uint8_t>(bytes[0]) < 0x80) {
            bytes.remove_prefix(1);
            continue;
        }
        std::size_t n = utf8_sequence_length(bytes);
        if (n == 0) return false;
        bytes.remove_prefix(n);
    }
    return true;
}

std::string utf8_lossy(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    while (!bytes.empty()) {
        Scan s = scan(bytes);
        if (s.complete) {
            out.append(bytes.substr(0, s.valid_prefix));
        } else {
            out.append("\xEF\xBF\xBD");
        }
        bytes.remove_prefix(s.valid_prefix);
    }
    return out;
}

}  // namespace qel::various
