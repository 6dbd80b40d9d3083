#pragma once
// Fresh pages cost a fault each on first write. A large range about to be written whole is
// mapped in one call instead.
#include <cstddef>

namespace qel::various::memory {

// Maps the whole pages inside [p, p + n) for writing, when n is 1 MiB or more; every byte of the
// range must be written right after, so no memory is taken that the write would not take anyway.
// Where the system cannot, nothing happens and the write faults page by page as ever.
void prefault_for_write(void* p, std::size_t n) noexcept;

}  // namespace qel::various::memory
