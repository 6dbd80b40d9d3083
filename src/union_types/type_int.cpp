#include "union_types/type_int.hpp"

#include <fmt/format.h>

#include <cstring>

#include "kit/debug_text.hpp"

namespace qel::layout_types {

namespace {

// The payload past the header code.
const std::uint8_t* payload_of(const Int_& i) noexcept { return i.payload.data() + 1; }

}  // namespace

__int128 Int_::to_i128() const noexcept {
    const std::uint8_t* b = payload_of(*this);
    switch (which()) {
    case IntMember::Int8: return static_cast<std::int8_t>(b[0]);
    case IntMember::UInt8: return b[0];
    case IntMember::Int32: return static_cast<std::int32_t>(read_le_u32(b));
    case IntMember::UInt32: return read_le_u32(b);
    case IntMember::Int64: return static_cast<std::int64_t>(read_le_u64(b));
    case IntMember::UInt64: return read_le_u64(b);
    case IntMember::Int128: {
        __int128 x;
        std::memcpy(&x, b, sizeof x);
        return x;
    }
    }
    return 0;
}

std::optional<std::int64_t> Int_::to_i64() const noexcept {
    const __int128 x = to_i128();
    if (x < INT64_MIN || x > INT64_MAX) return std::nullopt;
    return static_cast<std::int64_t>(x);
}

std::optional<std::uint64_t> Int_::to_u64() const noexcept {
    const __int128 x = to_i128();
    if (x < 0 || x > static_cast<__int128>(UINT64_MAX)) return std::nullopt;
    return static_cast<std::uint64_t>(x);
}

std::string Int_::repr() const { return kit::to_string_i128(to_i128()); }

Any0_ Int_::to_Any0() const noexcept { return to_any0(*this); }

std::string Int_::debug_text() const { return fmt::format("{}({})", kLayouts[static_cast<std::size_t>(layout())].name, repr()); }

}  // namespace qel::layout_types
