#include "qel_functions/conversions/unsigned_from_bytes.hpp"

#include <fmt/format.h>

#include "kit/panic.hpp"

namespace qel::qel_functions::conversions {

std::uint64_t unsigned_from_bytes(layout_types::ValueBytes bytes, std::string_view operation) {
    if (bytes.size() > 8)
        panic(fmt::format("In '{}' method: {} bytes do not fit an unsigned 64-bit number (at most 8)", operation,
                          bytes.size()));
    std::uint64_t v = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) v |= static_cast<std::uint64_t>(bytes[i]) << (8 * i);
    return v;
}

}  // namespace qel::qel_functions::conversions
