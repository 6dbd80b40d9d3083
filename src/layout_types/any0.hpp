#pragma once
// `Any0_`: the universal handle of a value, one variant per layout type.
//
// 29 bytes: the variant number (not the header code) and the variant's layout handle, either the
// value's whole encoding (layouts held inline) or 255 and the address of the encoding. A handle
// that points elsewhere stays valid as long as the bytes it points at stay put: bytes on a
// thread's shelf stay until that thread moves its frontier back below them.
#include <array>
#include <cstdint>
#include <cstring>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "layout_types/layout_handles_generated.hpp"

namespace qel::layout_types {

struct Any0_ {
    std::uint8_t variant_number;
    std::array<std::uint8_t, 28> handle;

    Any0Variant variant() const noexcept { return static_cast<Any0Variant>(variant_number); }
    const LayoutInfo& layout() const noexcept { return kLayouts[variant_number]; }
    bool is_inline() const noexcept { return layout().inline_size != 0; }

    // Wraps a layout handle.
    template <class L>
    static Any0_ from(const L& layout_handle) noexcept {
        Any0_ a{};
        a.variant_number = static_cast<std::uint8_t>(L::kVariant);
        std::memcpy(a.handle.data(), layout_handle.bytes.data(), L::kHandleSize);
        return a;
    }
    // The layout handle when the value has that layout.
    template <class L>
    std::optional<L> as() const noexcept {
        if (variant() != L::kVariant) return std::nullopt;
        L l;
        std::memcpy(l.bytes.data(), handle.data(), L::kHandleSize);
        return l;
    }

    // Address and length of the whole encoding; inside this handle for inline layouts.
    ValueBytes to_bytes() const;

    // The text forms (text_forms.cpp): the pretty form at an indentation depth, with the
    // multi-line request, giving the text and whether it spans lines; and the repr, the form
    // taken once at the outermost level. Forms not yet available panic "not yet implemented".
    std::pair<std::string, bool> pretty_print(std::size_t depth, bool multiline) const;
    std::string repr() const;
    // The stored address for layouts held elsewhere; none for inline layouts.
    std::optional<const std::uint8_t*> ptr_to_data() const noexcept;

    // Narrowing to the union handles: the layout handle is copied unchanged; another kind of
    // value gives none.
    std::optional<Int_> to_Int() const noexcept { return narrow<Int_>(); }
    std::optional<Entity_> to_Entity() const noexcept { return narrow<Entity_>(); }
    std::optional<QelOp_> to_QelOp() const noexcept { return narrow<QelOp_>(); }
    std::optional<Type_> to_Type() const noexcept { return narrow<Type_>(); }
    std::optional<Type_> to_Type_() const noexcept { return narrow<Type_>(); }

    template <class U>
    std::optional<U> narrow() const noexcept {
        auto m = U::member_of(variant());
        if (!m) return std::nullopt;
        return U::from_layout_handle(*m, handle.data());
    }
};
static_assert(sizeof(Any0_) == 29);

// The union handle's value back as an `Any0_` of the member's layout.
template <class U>
Any0_ to_any0(const U& u) noexcept {
    Any0_ a{};
    a.variant_number = static_cast<std::uint8_t>(u.layout());
    std::memcpy(a.handle.data(), u.payload.data(), layout_handle_size(u.layout()));
    return a;
}

// The copying reader: the value at the address, copied onto the calling thread's shelf unless
// it is held inline.
Any0_ qel_value_from_pointer(const std::uint8_t* p);
// The borrowing reader: the value where it stands; nothing is allocated or sized.
Any0_ qel_value_from_pointer_no_copy(const std::uint8_t* p);

// An integer value as a signed 64-bit integer; none for other kinds and out-of-range values.
std::optional<std::int64_t> into_i64(const Any0_& v) noexcept;

// Converts each value to a type, in order; the first value that is no type ends the
// conversion with the message of the ValueError that the Python side raises.
std::expected<std::vector<Type_>, std::string> values_to_types(std::span<const Any0_> values);

// The debugging form of a value ("Int32(5)": layout name, then the layout handle's debugging
// form) and its pretty text at depth 0 without the multi-line request.
std::string debug_form(const Any0_& v);
std::string pretty_print_form(const Any0_& v);

// Element conversions used by the fixed-stride and indexed array constructors.
std::vector<std::uint8_t> element_bytes(const Any0_& element);
Any0_ offset_as_uint8(std::uint64_t offset) noexcept;
Any0_ offset_as_uint32(std::uint64_t offset) noexcept;
Any0_ offset_as_uint64(std::uint64_t offset) noexcept;

}  // namespace qel::layout_types
