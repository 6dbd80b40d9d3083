#include "various/secure_random.hpp"

#include <openssl/rand.h>

#include <array>
#include <cstring>

#include "kit/panic.hpp"

namespace qel::various {

namespace {

struct Pool {
    std::array<std::uint8_t, 512> bytes{};
    std::size_t used = sizeof(bytes);  // empty: filled on first use
};

thread_local Pool t_pool;

void os_random(std::uint8_t* out, std::size_t n) {
    // RAND_bytes takes an int; large requests go in pieces.
    while (n > 0) {
        const std::size_t piece = n < (1u << 30) ? n : (1u << 30);
        if (RAND_bytes(out, static_cast<int>(piece)) != 1) panic("the secure random generator failed");
        out += piece;
        n -= piece;
    }
}

void take(std::uint8_t* out, std::size_t n) {
    Pool& p = t_pool;
    if (n > p.bytes.size() / 2) {
        os_random(out, n);
        return;
    }
    if (p.bytes.size() - p.used < n) {
        os_random(p.bytes.data(), p.bytes.size());
        p.used = 0;
    }
    std::memcpy(out, p.bytes.data() + p.used, n);
    // Bytes handed out are not kept around.
    std::memset(p.bytes.data() + p.used, 0, n);
    p.used += n;
}

}  // namespace

std::uint64_t SecureRandom::next_u64() {
    std::uint64_t v;
    take(reinterpret_cast<std::uint8_t*>(&v), sizeof v);
    return v;
}

std::uint32_t SecureRandom::next_u32() {
    std::uint32_t v;
    take(reinterpret_cast<std::uint8_t*>(&v), sizeof v);
    return v;
}

void SecureRandom::fill(std::span<std::uint8_t> out) { take(out.data(), out.size()); }

SecureRandom& thread_rng() noexcept {
    static SecureRandom handle;
    return handle;
}

}  // namespace qel::various
