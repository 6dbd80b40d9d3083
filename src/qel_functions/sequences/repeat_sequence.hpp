#pragma once
// A byte string, text or array written n times in a row; n of zero or less gives an empty value
// of the input's kind. The text is repeated whole, so no character is split.
#include <cstdint>

#include "layout_types/any0.hpp"
#include "various/memory/allocator.hpp"

namespace qel::qel_functions::sequences {

layout_types::Bytes_ repeat_sequence(const layout_types::Bytes_& s, std::int64_t n);
layout_types::String_ repeat_sequence(const layout_types::String_& s, std::int64_t n);
layout_types::Array_ repeat_sequence(const layout_types::Array_& v, std::int64_t n);

// Where a result of n units of `unit` bytes goes: reserved whole, so a count too large for the
// shelf fails with the shelf's own panic before anything is written, rather than after filling
// the shelf to its end.
various::memory::Shelf whole_result(std::uint64_t unit, std::int64_t n);

}  // namespace qel::qel_functions::sequences
