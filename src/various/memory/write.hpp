#pragma once
// The write cursor through which every byte of every value is written, and the raw writes.
//
// A cursor is a plain value over a buffer (a fixed range, a borrowed vector or the shelf). When
// the room left is too small it grows the buffer by 3 × (its whole size) + 128, which may move
// everything written so far; writers learn of a move through the shift the cursor reports and
// must move every address they keep into the value by the same amount.
#include <concepts>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "layout_types/header_codes.hpp"
#include "various/memory/allocator.hpp"

namespace qel::various::memory {

struct WriteResult {
    std::uint64_t amount_written = 0;
    DataShift data_shift = 0;
    std::uint64_t new_end = 0;
};

inline constexpr std::uint64_t determine_new_buffer_size(std::uint64_t s) noexcept { return s * 3 + 128; }

struct BufferControl {
    std::uint64_t start = 0;                // first byte of the value this cursor writes
    std::uint64_t end = 0;                  // one past the buffer
    std::uint64_t current = 0;              // where the next byte goes
    std::uint64_t qel_value_start_ptr = 0;  // first byte of the outermost value under construction
    DataShift total_data_shift = 0;         // sum of all moves since this cursor began
    AllocatorRef allocator{LocalBuffer{}};

    std::uint8_t* current_ptr() const noexcept { return reinterpret_cast<std::uint8_t*>(current); }
    std::uint64_t room() const noexcept { return end - current; }

    // One growth step: the allocator copies the outermost value to a buffer three times the
    // size plus 128 and the cursor's own addresses follow the move.
    void grow();

    std::string debug_text() const;
};

// The allocator gives back the tail beyond `current` where its kind allows.
inline void finalize_allocation(const BufferControl& bc) {
    bc.allocator.finalize_allocation(bc.qel_value_start_ptr, bc.current, bc.end);
}

// ---- Cursors from allocators -------------------------------------------------------------

// A new reservation on this thread's shelf.
BufferControl get_buffer_control(Shelf shelf);
// A builder nested in another value's buffer: the cursor itself.
inline BufferControl get_buffer_control(const BufferControl& bc) noexcept { return bc; }
// A borrowed vector: emptied, then 32 zero bytes.
BufferControl get_buffer_control(std::vector<std::uint8_t>& vec);
// A borrowed fixed range; it cannot grow.
BufferControl get_buffer_control(std::span<std::uint8_t> slice) noexcept;

template <class T>
concept AllocatorLike = requires(T& t) {
    { get_buffer_control(t) } -> std::same_as<BufferControl>;
};

// ---- Raw writes -----------------------------------------------------------------------------

[[noreturn]] void panic_too_many_raw_resizes();

// The attempts of every raw write: put(dst) writes exactly n bytes. One growth first when there
// is no room at all; then up to 19 attempts, each growing when the n bytes do not fit.
template <class Put>
inline BufferControl write_raw_bytes(BufferControl bc, std::uint64_t n, Put&& put) {
    if (static_cast<std::int64_t>(bc.end - bc.current) < 1) bc.grow();
    for (int attempt = 1; attempt <= 19; ++attempt) {
        if (bc.end - bc.current >= n) {
            put(bc.current_ptr());
            bc.current += n;
            return bc;
        }
        bc.grow();
    }
    panic_too_many_raw_resizes();
}

template <class T>
    requires std::is_trivially_copyable_v<T>
inline BufferControl write_raw_le(BufferControl bc, T x) {
    return write_raw_bytes(bc, sizeof(T), [&](std::uint8_t* d) { std::memcpy(d, &x, sizeof(T)); });
}

inline BufferControl write_raw(BufferControl bc, std::uint8_t x) { return write_raw_le(bc, x); }
inline BufferControl write_raw(BufferControl bc, std::uint16_t x) { return write_raw_le(bc, x); }
inline BufferControl write_raw(BufferControl bc, std::int32_t x) { return write_raw_le(bc, x); }
inline BufferControl write_raw(BufferControl bc, std::uint64_t x) { return write_raw_le(bc, x); }
inline BufferControl write_raw(BufferControl bc, layout_types::HeaderCode x) {
    return write_raw_le(bc, static_cast<std::uint8_t>(x));
}
// Family code first, then the sub-code.
inline BufferControl write_raw(BufferControl bc, layout_types::HeaderCode2 x) {
    const auto v = static_cast<std::uint16_t>(x);
    const std::uint8_t bytes[2] = {static_cast<std::uint8_t>(v & 0xFF), static_cast<std::uint8_t>(v >> 8)};
    return write_raw_bytes(bc, 2, [&](std::uint8_t* d) { std::memcpy(d, bytes, 2); });
}
// Bytes as they are, without a length.
inline BufferControl write_raw(BufferControl bc, std::span<const std::uint8_t> x) {
    return write_raw_bytes(bc, x.size(), [&](std::uint8_t* d) {
        if (!x.empty()) std::memcpy(d, x.data(), x.size());
    });
}
inline BufferControl write_raw(BufferControl bc, std::string_view x) {
    return write_raw(bc, std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(x.data()), x.size()));
}

// Byte patterns used inside containers, database regions and graph values.
struct ParametrizedFixedValue {
    std::uint64_t n;  // n bytes of 0xFF
};
struct ParametrizedSpaceBlock {
    std::uint64_t n;  // a filler block of exactly n bytes
};
struct ParametrizedI32EdgeList {
    std::uint8_t k;  // 101, k, then 5k + 4 zero bytes
};
struct ParametrizedI32EdgeListLong {
    std::uint64_t k;  // 102, k as u64, then 5k + 8 zero bytes
};
BufferControl write_raw(BufferControl bc, ParametrizedFixedValue x);
BufferControl write_raw(BufferControl bc, ParametrizedSpaceBlock x);
BufferControl write_raw(BufferControl bc, ParametrizedI32EdgeList x);
BufferControl write_raw(BufferControl bc, ParametrizedI32EdgeListLong x);

// ---- Copying a whole encoding ---------------------------------------------------------------

[[noreturn]] void panic_too_many_strategy_resizes();
void warn_overlap(std::string_view overlap_head, const void* src, const void* dst, std::uint64_t len);

// Copies the complete encoding of a value that lies elsewhere to `current` and reports what it
// did; the caller applies the report to its own cursor. `source()` yields (address, length) and
// is asked afresh in every attempt, since a growth may have moved what it points at.
// `overlap_head` starts the warning line, e.g. "⚠️ OVERLAP: type=qel::layout_types::time::Time_".
template <class Source>
WriteResult write_with_strategy(BufferControl bc, Source&& source, std::string_view overlap_head) {
    const DataShift entry_shift = bc.total_data_shift;
    for (int attempt = 1; attempt <= 19; ++attempt) {
        auto [addr, n] = source();
        const auto a = reinterpret_cast<std::uint64_t>(addr);
        const std::uint64_t len = static_cast<std::uint64_t>(n);
        if (bc.end - bc.current >= len) {
            if (a < bc.current + len && bc.current < a + len)
                warn_overlap(overlap_head, reinterpret_cast<const void*>(a), bc.current_ptr(), len);
            if (len) std::memmove(bc.current_ptr(), reinterpret_cast<const void*>(a), len);
            return WriteResult{len, bc.total_data_shift - entry_shift, bc.end};
        }
        bc.grow();
    }
    panic_too_many_strategy_resizes();
}

}  // namespace qel::various::memory
