#pragma once
// Index rules of the positional edits, shared by their text and array methods.
#include <cstdint>
#include <string>
#include <string_view>

#include <fmt/format.h>

#include "kit/panic.hpp"

namespace qel::qel_functions::strings {

// `replace_at`: a negative index counts from the end (-1 the last unit); the index must then lie
// in 0 .. n - 1, or up to n where `end_allowed` (a text: n appends).
inline std::uint64_t replace_index(std::int64_t index, std::uint64_t n, bool end_allowed) {
    const __int128 i = index < 0 ? static_cast<__int128>(index) + n : index;
    const __int128 last = end_allowed ? static_cast<__int128>(n) : static_cast<__int128>(n) - 1;
    if (i < 0 || i > last) panic(fmt::format("index {} out of bounds in 'replace_at' for length {}", index, n));
    return static_cast<std::uint64_t>(i);
}

// `insert_at`: a negative index i means i + n + 1 (-1 after the last unit); then 0 .. n.
inline std::uint64_t insert_index(std::int64_t index, std::uint64_t n) {
    const __int128 i = index < 0 ? static_cast<__int128>(index) + n + 1 : index;
    if (i < 0 || i > static_cast<__int128>(n))
        panic(fmt::format("index {} out of bounds in 'insert_at' for length {}", index, n));
    return static_cast<std::uint64_t>(i);
}

}  // namespace qel::qel_functions::strings
