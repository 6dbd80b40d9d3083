#include "various/memory/write.hpp"

#include <fmt/format.h>

#include "kit/panic.hpp"

namespace qel::various::memory {

void BufferControl::grow() {
    const std::uint64_t desired = determine_new_buffer_size(end - qel_value_start_ptr);
    auto [new_size, shift] = allocator.resize(qel_value_start_ptr, current, desired);
    qel_value_start_ptr += static_cast<std::uint64_t>(shift);
    start += static_cast<std::uint64_t>(shift);
    current += static_cast<std::uint64_t>(shift);
    end = qel_value_start_ptr + new_size;
    total_data_shift += shift;
}

std::string BufferControl::debug_text() const {
    return fmt::format(
        "BufferControl {{ \n"
        "            start: {}, \n"
        "            end: {}, \n"
        "            current: {},\n"
        "            qel_value_start_ptr: {},\n"
        "            total_data_shift: {},\n"
        "        }}",
        start, end, current, qel_value_start_ptr, total_data_shift);
}

BufferControl get_buffer_control(Shelf shelf) {
    // The borrow is released on return: the cursor keeps only the record's address.
    auto r = reserve_on_shelf(shelf.size);
    return BufferControl{r.data_start, r.data_end, r.data_start, r.data_start, 0, AllocatorRef(r.shelf)};
}

BufferControl get_buffer_control(std::vector<std::uint8_t>& vec) {
    vec.clear();
    if (vec.capacity() < 32) vec.reserve(32);
    vec.resize(32, 0);
    const auto first = reinterpret_cast<std::uint64_t>(vec.data());
    return BufferControl{first, first + 32, first, first, 0, AllocatorRef(VecBuffer{&vec})};
}

BufferControl get_buffer_control(std::span<std::uint8_t> slice) noexcept {
    const auto first = reinterpret_cast<std::uint64_t>(slice.data());
    return BufferControl{first, first + slice.size(), first, first, 0, AllocatorRef(LocalBuffer{})};
}

void panic_too_many_raw_resizes() {
    panic("💥 BufferControl: Too many resize attempts. Tried to resize 20 times. Something seems off. 💥");
}

void panic_too_many_strategy_resizes() {
    panic("💥 BufferControl: Too many resize attempts. Tried to resize 10 times. Something seems off. 💥");
}

void warn_overlap(std::string_view overlap_head, const void* src, const void* dst, std::uint64_t len) {
    const std::string line = fmt::format("{} src={} dst={} len={}\n", overlap_head, src, dst, len);
    std::fwrite(line.data(), 1, line.size(), stderr);
}

BufferControl write_raw(BufferControl bc, ParametrizedFixedValue x) {
    return write_raw_bytes(bc, x.n, [&](std::uint8_t* d) { std::memset(d, 0xFF, x.n); });
}

BufferControl write_raw(BufferControl bc, ParametrizedSpaceBlock x) {
    const std::uint64_t n = x.n;
    return write_raw_bytes(bc, n, [&](std::uint8_t* d) {
        if (n == 0) return;
        if (n == 1) {
            d[0] = 1;
        } else if (n <= 255) {
            d[0] = 2;
            d[1] = static_cast<std::uint8_t>(n);
            std::memset(d + 2, 0, n - 2);
        } else {
            d[0] = 3;
            std::memcpy(d + 1, &n, 8);
            std::memset(d + 9, 0, n - 9);
        }
    });
}

BufferControl write_raw(BufferControl bc, ParametrizedI32EdgeList x) {
    const std::uint64_t n = 5 * std::uint64_t{x.k} + 6;
    return write_raw_bytes(bc, n, [&](std::uint8_t* d) {
        d[0] = 101;
        d[1] = x.k;
        std::memset(d + 2, 0, n - 2);
    });
}

BufferControl write_raw(BufferControl bc, ParametrizedI32EdgeListLong x) {
    std::uint64_t n;
    if (__builtin_mul_overflow(x.k, 5, &n) || __builtin_add_overflow(n, 17, &n))
        panic("💥 BufferControl: an edge list of " + std::to_string(x.k) + " edges does not fit in memory 💥");
    return write_raw_bytes(bc, n, [&](std::uint8_t* d) {
        d[0] = 102;
        std::memcpy(d + 1, &x.k, 8);
        std::memset(d + 9, 0, n - 9);
    });
}

}  // namespace qel::various::memory
