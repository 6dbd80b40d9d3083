#include "layout_types/length_prefixed.hpp"

#include "various/memory/write.hpp"

namespace qel::layout_types {

const std::uint8_t* place_length_prefixed(std::uint8_t header, std::size_t width, ValueBytes payload) {
    using namespace various::memory;
    BufferControl c = get_buffer_control(Shelf::Default);
    c = write_raw(c, header);
    const std::uint64_t n = payload.size();
    c = write_raw(c, std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(&n), width));
    c = write_raw(c, payload);
    finalize_allocation(c);
    return reinterpret_cast<const std::uint8_t*>(c.start);
}

}  // namespace qel::layout_types
