#pragma once
// Digests and encodings of raw bytes that value text forms show: the BLAKE3 content digest (the
// in-tree build of the official C sources) and Base64 (OpenSSL). Both are computed on every
// call; nothing is cached.
#include <array>
#include <cstdint>
#include <span>
#include <string>

namespace qel::various {

// The standard unkeyed BLAKE3 hash, 32 bytes.
std::array<std::uint8_t, 32> blake3_digest(std::span<const std::uint8_t> bytes);
// The same digest as 64 lowercase hexadecimal digits.
std::string blake3_hex(std::span<const std::uint8_t> bytes);
// Base64 with the standard alphabet and "=" padding, on one line.
std::string base64(std::span<const std::uint8_t> bytes);

}  // namespace qel::various
