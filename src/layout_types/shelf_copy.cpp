#include "layout_types/layout_handle.hpp"
#include "various/memory/write.hpp"

namespace qel::layout_types {

// One 32-byte reservation that the cursor grows as needed; the spare tail goes back when no
// other reservation was taken meanwhile.
const std::uint8_t* copy_to_shelf(ValueBytes bytes) {
    using namespace various::memory;
    BufferControl c = get_buffer_control(Shelf::Default);
    c = write_raw(c, bytes);
    finalize_allocation(c);
    return reinterpret_cast<const std::uint8_t*>(c.start);
}

}  // namespace qel::layout_types
