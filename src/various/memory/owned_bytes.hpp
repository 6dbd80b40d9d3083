#pragma once
// Value bytes that outlive the call that made them. A thread's shelf is scratch for one call
// from outside; a value handed out beyond the call (to a Python object, say) is copied once into
// a block of its own, which every handle pointing into it shares: a value read out of another
// (an element, a field) points into its parent's block and keeps the whole block alive.
//
// Blocks are reference counted and may be released on any thread. Live blocks are listed by
// address, so a handle that points into one is recognised and shares it instead of copying.
#include <cstddef>
#include <cstdint>

#include "layout_types/any0.hpp"

namespace qel::various::memory {

class OwnedBytes;

// A value with the block its bytes live in; `owner` is null for a value held inline in its
// handle. The holder owns one reference to `owner`.
struct OwnedValue {
    layout_types::Any0_ value;
    OwnedBytes* owner;
};

// The value as something that may be kept: inline values as they are; a value whose bytes lie
// in a live block shares that block; any other (on a shelf, in memory of unknown lifetime) is
// copied into a new block. Throws std::bad_alloc when no memory is left for the copy.
OwnedValue own_value(const layout_types::Any0_& value);

// A value written straight into a new block of exactly `size` bytes: `write(data, context)` puts
// the value's whole encoding there, and the handle is read from it. A value made from outside
// data of known size (a long text) is then copied once, not first onto the shelf and again here.
// Throws std::bad_alloc when no memory is left; whatever `write` throws frees the block.
OwnedValue own_written_value(std::size_t size, void (*write)(std::uint8_t* data, void* context), void* context);

template <class Write>
OwnedValue own_written_value(std::size_t size, Write&& write) {
    return own_written_value(
        size, [](std::uint8_t* data, void* context) { (*static_cast<Write*>(context))(data); }, &write);
}

// Bytes of a layout that has no size rule yet (a combined state): copied whole into a new block,
// with a handle of `layout` pointing at them; nothing of them is read.
OwnedValue own_unsized_bytes(layout_types::Any0Variant layout, layout_types::ValueBytes bytes);

// Another reference to the block / gives one back; the last one frees the block. Null is allowed.
void retain(OwnedBytes* block) noexcept;
void release(OwnedBytes* block) noexcept;

// The number of live blocks and the bytes they hold (for tests and reports).
struct OwnedBytesCount {
    std::size_t blocks;
    std::size_t bytes;
};
OwnedBytesCount owned_bytes_count() noexcept;

}  // namespace qel::various::memory
