#pragma once
// Layout handles: the plain, freely copied record that stands for one value of one layout type.
//
// A layout held inline carries the value's complete encoding; any other layout carries the marker
// byte 255 and the 8-byte address of the encoding. A handle never owns the bytes it points to.
// The concrete handle types (`Int32_`, `StringShort_`, ...) and the union handles (`Int_`,
// `Entity_`, ...) are generated from the layout catalogue (layout_handles_generated.hpp).
#include <array>
#include <cstdint>
#include <cstring>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "layout_types/catalogue_generated.hpp"
#include "layout_types/hashed_kind.hpp"
#include "layout_types/header_codes.hpp"

namespace qel::various::lenses {
class FieldUpdate;
}

namespace qel::layout_types {

inline constexpr std::uint8_t kStoredElsewhere = 255;

// Types that the layouts' own operations (members/*.inc) name before they are defined.
class ArrayIterator;
class IteratorArrayPtr;
struct Any0_;
struct DecimalParts;
struct Array_;
struct Array4_;
struct Dict_;
struct ErrorType_;
struct Type_;
struct Entity_;
struct EntityType_;
struct EntityUid_;
struct ErrorWithoutUID_;
struct Bool_;
struct Set_;
struct String_;
struct SymbolicExpression_;
class IteratorKeysDict1;
class IteratorValuesDict1;
class IteratorItemsDict1;
struct EntityType_;
struct ErrorType_;
struct FXType_;
struct RefinedEntityType_;
struct QelOpChain_;
struct EntityUnidentified_;
struct EntityUnidentifiedFields_;
struct EntityLocalName_;
struct EntityLocalNameFields_;
struct EntityUidFields_;
struct EntitySnapshot_;
struct PlusEntityUidInstance_;
struct MinusEntityUidInstance_;
struct FXInstance_;
struct SignalReified_;
struct TX_;
struct Time_;
struct Int_;
struct Bytes_;
struct QelOp_;
struct EntityEnum;

// The address held by a stored-elsewhere handle (255 and the address).
inline const std::uint8_t* stored_address(const std::uint8_t* handle) noexcept {
    const std::uint8_t* p;
    std::memcpy(&p, handle + 1, sizeof p);
    return p;
}

// The encoded bytes of one value: address and length.
using ValueBytes = std::span<const std::uint8_t>;

// Copies bytes onto the calling thread's shelf and returns the address of the copy.
const std::uint8_t* copy_to_shelf(ValueBytes bytes);

// The size of the value at the start of `bytes`, with every length field checked against the
// bytes present; an error text instead of a read past the end.
std::expected<std::size_t, std::string> checked_size_of_value(ValueBytes bytes);
// The same, and every value nested in it (container elements, wrapped values, a wrapper's
// content) checked the same way, so that no later reader runs past the bytes.
std::expected<std::size_t, std::string> checked_nested_sizes(ValueBytes bytes);
// The same walk with every value through its own work entry, none passed over in place: the
// reference that `checked_nested_sizes` agrees with, for tests.
std::expected<std::size_t, std::string> checked_nested_sizes_plain(ValueBytes bytes);
// Whether `checked_nested_sizes` asks nothing of a value of this layout beyond its size fitting:
// no content rule (UTF-8, a Bool's byte, known codes, ...) and no nested value to look into.
bool checked_by_size_alone(Any0Variant v);

// The common family of a layout held inline: its whole encoding lives in the handle.
template <class Derived, Any0Variant V, std::size_t N>
struct InlineLayoutHandle {
    static constexpr Any0Variant kVariant = V;
    static constexpr bool kInline = true;
    static constexpr std::size_t kHandleSize = N;

    std::array<std::uint8_t, N> bytes;

    // A handle holding a copy of the N bytes at the address.
    static Derived from_ptr(const std::uint8_t* p) noexcept {
        Derived d;
        std::memcpy(d.bytes.data(), p, N);
        return d;
    }
    std::size_t size() const noexcept { return N; }
    ValueBytes to_bytes() const noexcept { return {bytes.data(), N}; }
};

// The common family of a layout held elsewhere: 255 and the address of the encoding.
template <class Derived, Any0Variant V>
struct PointerLayoutHandle {
    static constexpr Any0Variant kVariant = V;
    static constexpr bool kInline = false;
    static constexpr std::size_t kHandleSize = 9;

    std::array<std::uint8_t, 9> bytes;

    // A handle that borrows the bytes at the address.
    static Derived at(const std::uint8_t* p) noexcept {
        Derived d;
        d.bytes[0] = kStoredElsewhere;
        std::memcpy(d.bytes.data() + 1, &p, sizeof p);
        return d;
    }
    const std::uint8_t* ptr() const noexcept {
        const std::uint8_t* p;
        std::memcpy(&p, bytes.data() + 1, sizeof p);
        return p;
    }
    // A copy of the value at the address on the calling thread's shelf.
    static Derived new_from_ptr(const std::uint8_t* p) {
        std::size_t n = size_of_qelvalue_at_ptr(p);
        return at(copy_to_shelf({p, n}));
    }
    // A copy of the given bytes on the shelf, once the value's declared size is found to fit
    // them (bytes after the value are copied along and ignored).
    static std::expected<Derived, std::string> from_bytes(ValueBytes b);
    std::size_t size() const { return size_of_qelvalue_at_ptr(ptr()); }
    ValueBytes to_bytes() const { return {ptr(), size()}; }
};

// Checks that the bytes hold a value of layout V and copies them. Array1 and Array2 keep the
// exact texts of their own checks (they ask for the exact length).
std::expected<const std::uint8_t*, std::string> checked_copy_for_layout(Any0Variant v, ValueBytes b);
// The same checks alone: the refusal text, or none when the bytes may be read as they are.
std::optional<std::string> layout_refusal(Any0Variant v, ValueBytes b);

template <class Derived, Any0Variant V>
std::expected<Derived, std::string> PointerLayoutHandle<Derived, V>::from_bytes(ValueBytes b) {
    auto copy = checked_copy_for_layout(V, b);
    if (!copy) return std::unexpected(std::move(copy.error()));
    return at(*copy);
}

// Handle size of the layout of a variant: its fixed size when held inline, else 9.
inline std::size_t layout_handle_size(Any0Variant v) noexcept {
    const auto& l = kLayouts[static_cast<std::size_t>(v)];
    return l.inline_size ? l.inline_size : 9;
}

// A union handle: a member number followed by the member's layout handle.
template <class Derived, class MemberEnum, const auto& Members, std::size_t PayloadSize>
struct UnionHandle {
    static constexpr std::size_t kPayloadSize = PayloadSize;
    static constexpr auto& kMembers = Members;

    std::uint8_t member;
    std::array<std::uint8_t, PayloadSize> payload;

    MemberEnum which() const noexcept { return static_cast<MemberEnum>(member); }
    Any0Variant layout() const noexcept { return Members[member]; }

    // The member number of a layout variant, or none when the layout is not a member.
    static std::optional<std::uint8_t> member_of(Any0Variant v) noexcept {
        for (std::size_t i = 0; i < Members.size(); ++i)
            if (Members[i] == v) return static_cast<std::uint8_t>(i);
        return std::nullopt;
    }
    // A union handle from a member's layout handle bytes (inline encoding or 255 + address).
    static Derived from_layout_handle(std::uint8_t member_number, const std::uint8_t* handle) noexcept {
        Derived d{};
        d.member = member_number;
        std::memcpy(d.payload.data(), handle, layout_handle_size(Members[member_number]));
        return d;
    }
    // The address and size of the encoding: inside the handle for inline members.
    ValueBytes to_bytes() const {
        const auto& l = kLayouts[static_cast<std::size_t>(layout())];
        if (l.inline_size) return {payload.data(), l.inline_size};
        const std::uint8_t* p;
        std::memcpy(&p, payload.data() + 1, sizeof p);
        return {p, size_of_qelvalue_at_ptr(p)};
    }
};

}  // namespace qel::layout_types
