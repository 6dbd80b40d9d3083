// Arrays and sets written in their long form whatever their size: the constructors that must
// keep the form they were asked for, where the builders would pick the smallest.
#include <cstring>

#include "layout_types/any0.hpp"
#include "various/memory/writable.hpp"

namespace qel::layout_types {
namespace {

namespace mem = various::memory;

const std::uint8_t* long_form(std::uint8_t header, std::span<const Any0_> elements) {
    mem::BufferControl bc = mem::get_buffer_control(mem::Shelf::Default);
    bc = mem::write_raw(bc, header);
    bc = mem::write_raw(bc, std::uint64_t{0});
    for (const Any0_& e : elements) mem::write_into(bc, e);
    const std::uint64_t payload = static_cast<std::uint64_t>(bc.current - bc.start) - 9;
    std::memcpy(reinterpret_cast<std::uint8_t*>(bc.start) + 1, &payload, 8);
    mem::finalize_allocation(bc);
    return reinterpret_cast<const std::uint8_t*>(bc.start);
}

}  // namespace

Array2_ Array2_::from_iterator(std::span<const Any0_> elements) { return at(long_form(41, elements)); }

Set2_ Set2_::from_iterator(std::span<const Any0_> elements) { return at(long_form(97, elements)); }

}  // namespace qel::layout_types
