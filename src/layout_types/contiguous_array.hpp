#pragma once
// The element-level operations of contiguous payloads, shared by Array1, Array2 and the slot
// region of Array3: every one walks the payload from its start with the element walk.
#include <cstdint>
#include <optional>

#include "layout_types/any0.hpp"

namespace qel::layout_types::contiguous {

struct Payload {
    const std::uint8_t* begin;
    const std::uint8_t* end;
};

// Bytes 2.. of an Array1, 9.. of an Array2.
Payload array1_payload(const std::uint8_t* value) noexcept;
Payload array2_payload(const std::uint8_t* value) noexcept;

std::uint64_t count(Payload p);
// The address of element i; a negative i counts from the end. One walk, whatever i is.
std::optional<const std::uint8_t*> nth(Payload p, std::int64_t i);
bool contains(Payload p, ValueBytes x);
// The array itself (as `self`) when the elements fill the payload, else a new array of them.
Array_ compacted(Payload p, const Array_& self);

}  // namespace qel::layout_types::contiguous
