#pragma once
// The calling thread's random generator: bytes from OpenSSL's RAND_bytes (seeded from the
// operating system and reseeded by OpenSSL itself), drawn a block at a time into a per-thread
// buffer. Every random draw of the system (keys, nonces, UIDs, sampled values) comes from here;
// it is a standard uniform random bit generator, so `<random>` distributions can sample from it.
#include <cstdint>
#include <limits>
#include <span>

namespace qel::various {

class SecureRandom {
public:
    using result_type = std::uint64_t;
    static constexpr result_type min() noexcept { return 0; }
    static constexpr result_type max() noexcept { return std::numeric_limits<result_type>::max(); }

    result_type operator()() { return next_u64(); }
    std::uint64_t next_u64();
    std::uint32_t next_u32();
    void fill(std::span<std::uint8_t> out);
};

// The generator of the calling thread (a handle; its state is thread-local).
SecureRandom& thread_rng() noexcept;

}  // namespace qel::various
