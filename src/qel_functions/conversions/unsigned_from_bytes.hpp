#pragma once
// Up to eight bytes read as an unsigned number, least significant first; the empty byte string
// is 0. More bytes cannot be read without losing some, so they fail the call.
#include <cstdint>
#include <string_view>

#include "layout_types/layout_handle.hpp"

namespace qel::qel_functions::conversions {

std::uint64_t unsigned_from_bytes(layout_types::ValueBytes bytes, std::string_view operation);

}  // namespace qel::qel_functions::conversions
