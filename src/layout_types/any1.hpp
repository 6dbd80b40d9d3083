#pragma once
// `Any1_`: the kind-level handle of a value. Where `Any0_` has one variant per layout, `Any1_` has
// one per kind of value: a kind with several layouts (integers, strings, dicts, types, entities,
// ...) holds that kind's union handle, a kind with one layout holds the layout handle itself.
// Code that decides by kind converts with `to_Any1`, matches on `variant()`, and hands values on
// with `to_Any0`; the two conversions are exact inverses.
//
// Like the `Any0_` it comes from, an `Any1_` never owns the bytes a layout handle points at.
#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "layout_types/any0.hpp"
#include "various/memory/writable.hpp"

namespace qel::layout_types {

struct Any1_ {
    Any1Variant kind;
    std::uint8_t member;                  // position in the kind's union; 0 for kinds of one layout
    std::array<std::uint8_t, 28> handle;  // the member's layout handle, as the `Any0_` holds it

    Any1Variant variant() const noexcept { return kind; }
    const KindInfo& info() const noexcept { return kKinds[static_cast<std::size_t>(kind)]; }
    std::string_view name() const noexcept { return info().name; }
    // Whether the kind holds a union handle (a member number and a layout handle).
    bool is_union() const noexcept { return info().is_union; }
    // The member number of a union kind. `Signal`'s union has a single member and carries none,
    // like kinds of one layout.
    std::optional<std::uint8_t> member_number() const noexcept {
        if (!is_union() || kind == Any1Variant::Signal) return std::nullopt;
        return member;
    }
    // The layout of the value.
    Any0Variant layout() const noexcept { return info().members[member]; }

    // The union handle, when the value is of that union's kind.
    template <class U>
        requires requires { U::kMembers; }
    std::optional<U> as() const noexcept {
        if (!is_union() || info().members != U::kMembers.data()) return std::nullopt;
        return U::from_layout_handle(member, handle.data());
    }
    // The layout handle, when the value has that layout (of a union kind or not).
    template <class L>
        requires requires { L::kVariant; }
    std::optional<L> as() const noexcept {
        if (layout() != L::kVariant) return std::nullopt;
        L l;
        std::memcpy(l.bytes.data(), handle.data(), L::kHandleSize);
        return l;
    }

    bool operator==(const Any1_&) const = default;
};
static_assert(sizeof(Any1_) == 30);

// Never fail, never allocate; `to_Any0(to_Any1(x)) == x` and `to_Any1(to_Any0(y)) == y`.
Any1_ to_Any1(const Any0_& v) noexcept;
Any0_ to_Any0(const Any1_& v) noexcept;

// From a union handle or a layout handle.
template <class H>
Any1_ to_Any1(const H& h) noexcept {
    if constexpr (requires { H::kMembers; })
        return to_Any1(to_any0(h));
    else
        return to_Any1(Any0_::from(h));
}

// The elements of an array, in array order; an empty array gives an empty list.
std::vector<Any1_> to_vec(const Array_& array);

// The debugging form: the kind's name, "(", the payload's form, ")". A union payload prints as
// its union does (the member layout's name with the layout handle's form in parentheses; `QelOp`
// shows the layout handle's form alone), a layout payload as its layout handle. The handle forms
// come from the value printer: the debugging form of an `Any0_` is the layout's name followed by
// the handle's form in parentheses.
std::string debug_form(const Any1_& v);
// The same over a given value printer (the debugging form of an `Any0_`).
std::string debug_form(const Any1_& v, const std::function<std::string(const Any0_&)>& value_form);

}  // namespace qel::layout_types

namespace qel::various::memory {

// Appends the value's complete encoding: the bytes that `to_bytes` of the `Any0_` gives. The two
// layouts without a size ("not yet implemented") fail before anything is written.
WriteResult write_to_buf(const layout_types::Any1_& v, BufferControl bc);

}  // namespace qel::various::memory
