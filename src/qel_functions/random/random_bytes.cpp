// random_bytes: a byte string of the asked length from the calling thread's secure generator.
#include <array>

#include "fx/codebase_manager/compiled_method.hpp"
#include "kit/panic.hpp"
#include "various/memory/builders.hpp"
#include "various/secure_random.hpp"

QEL_COMPILED_METHOD(random_bytes, c554833301a7867fe466, 9eb3cc5bf8fabfcddcba, Bytes_, (Int_, length)) {
    // A length with no signed 64-bit reading (a UInt64 or Int128 beyond it) is refused like any
    // absent value rather than cut down to some other length.
    const auto n = length.to_i64();
    if (!n) qel::panic_unwrap_none();
    if (*n < 0) qel::panic("Length cannot be negative");
    if (*n > 2147483647) qel::panic("Length too large");
    namespace mem = qel::various::memory;
    auto builder = mem::BytesMut(mem::Shelf::Default);
    std::array<std::uint8_t, 2048> block;
    for (std::int64_t left = *n; left > 0;) {
        const std::size_t k = left < 2048 ? static_cast<std::size_t>(left) : 2048;
        qel::various::thread_rng().fill(std::span(block.data(), k));
        builder = std::move(builder).push(std::span<const std::uint8_t>(block.data(), k));
        left -= static_cast<std::int64_t>(k);
    }
    block.fill(0);
    return std::move(builder).freeze();
}
