#include "various/memory/prefault.hpp"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

namespace qel::various::memory {

void prefault_for_write(void* p, std::size_t n) noexcept {
#ifdef MADV_POPULATE_WRITE
    constexpr std::size_t kFrom = 1 << 20;
    if (n < kFrom) return;
    static const std::uintptr_t page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    const auto start = reinterpret_cast<std::uintptr_t>(p);
    const std::uintptr_t lo = (start + page - 1) / page * page, hi = (start + n) / page * page;
    // A failure (an older kernel, memory short) leaves the pages to fault as the write reaches them.
    if (hi > lo) (void)::madvise(reinterpret_cast<void*>(lo), hi - lo, MADV_POPULATE_WRITE);
#else
    (void)p;
    (void)n;
#endif
}

}  // namespace qel::various::memory
