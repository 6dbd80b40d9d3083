#include <algorithm>

#include "layout_types/layout_handle.hpp"
#include "various/memory/prefault.hpp"
#include "various/memory/write.hpp"

namespace qel::layout_types {

// One reservation of the bytes' size (32 at least, as any), its pages mapped at once when large;
// the spare tail goes back when no other reservation was taken meanwhile.
const std::uint8_t* copy_to_shelf(ValueBytes bytes) {
    using namespace various::memory;
    BufferControl c = get_buffer_control(Shelf::FixedSize(std::max<std::size_t>(bytes.size(), Shelf::Default.size)));
    prefault_for_write(c.current_ptr(), bytes.size());
    c = write_raw(c, bytes);
    finalize_allocation(c);
    return reinterpret_cast<const std::uint8_t*>(c.start);
}

}  // namespace qel::layout_types
