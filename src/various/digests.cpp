#include "various/digests.hpp"

#include <openssl/evp.h>

#include <algorithm>

#include "kit/panic.hpp"
#include "layout_types/uids.hpp"

#include "blake3.h"

namespace qel::various {

std::array<std::uint8_t, 32> blake3_digest(std::span<const std::uint8_t> bytes) {
    blake3_hasher hasher;
    blake3_hasher_init(&hasher);
    blake3_hasher_update(&hasher, bytes.data(), bytes.size());
    std::array<std::uint8_t, 32> out{};
    blake3_hasher_finalize(&hasher, out.data(), out.size());
    return out;
}

std::string blake3_hex(std::span<const std::uint8_t> bytes) {
    const auto d = blake3_digest(bytes);
    return layout_types::to_hex(d.data(), d.size());
}

std::string base64(std::span<const std::uint8_t> bytes) {
    // EVP_EncodeBlock takes an int count; larger inputs go in whole groups of three bytes so
    // that no padding appears in the middle.
    constexpr std::size_t kChunk = 3u << 28;
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t at = 0; at < bytes.size(); at += kChunk) {
        const std::size_t n = std::min(kChunk, bytes.size() - at);
        const std::size_t start = out.size();
        out.resize(start + (n + 2) / 3 * 4 + 1);
        const int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data() + start), bytes.data() + at,
                                            static_cast<int>(n));
        if (written < 0) qel::panic("Base64 encoding failed");
        out.resize(start + static_cast<std::size_t>(written));
    }
    return out;
}

}  // namespace qel::various
