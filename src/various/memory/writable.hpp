#pragma once
// What native data becomes when it is written as a value, and the one interface through which
// anything is written: `write_to_buf(x, cursor)` writes x's complete encoding at the cursor's
// `current` and returns a `WriteResult`; the caller applies it to its own cursor (`apply`).
//
//   integer widths     int32 → Int32, int64 → Int64, uint32 → UInt32, uint64/size → UInt64,
//                      int8 → Int8, uint8 → UInt8
//   double → Float64, bool → Bool, Nil (the unit value) → Nil
//   text (string, string_view, const char*) → StringShort / StringMedium / StringLong by length
//   ByteSlice (a span of bytes) → BytesShort / BytesMedium / BytesLong by length
//   optional → Nil when absent, else the inner value
//   pair, tuple, std::array, std::vector → an Array1 or Array2 of the members (a vector of
//                      bytes is an array of UInt8, never a byte string)
//   Any0_, layout handles, union handles → a copy of their own encoding
//   a writer function (BufferControl → WriteResult) → whatever it writes on a nested cursor
#include <array>
#include <concepts>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "layout_types/any0.hpp"
#include "various/memory/write.hpp"

namespace qel::various::memory {

// The unit value, written as Nil.
struct Nil {};

// A byte string, written as a Bytes value (a std::vector<uint8_t> is an array of UInt8 instead).
struct ByteSlice {
    std::span<const std::uint8_t> bytes;
};

// Applies a write's report to the cursor that asked for it.
inline void apply(BufferControl& bc, const WriteResult& r) noexcept {
    bc.start += r.data_shift;
    bc.current += r.data_shift + r.amount_written;
    bc.end = r.new_end;
    bc.qel_value_start_ptr += r.data_shift;
    bc.total_data_shift += r.data_shift;
}

// A cursor for a value nested in the one under construction: it starts at `current` and counts
// its own moves; `qel_value_start_ptr` stays the outermost value's, so a growth anywhere moves
// the whole.
inline BufferControl nested(const BufferControl& bc) noexcept {
    BufferControl n = bc;
    n.start = bc.current;
    n.total_data_shift = 0;
    return n;
}

// Grows until n bytes fit at `current`.
inline void make_room(BufferControl& bc, std::uint64_t n) {
    while (bc.end - bc.current < n) bc.grow();
}

// Finishes a container written with a long header (code + u64 length) at `first`, which
// `current` now ends: payloads of at most 255 bytes take the short code and a u8 length and move
// down 7 bytes, leaving 7 zeroed bytes behind. Returns the final size.
std::uint64_t finish_short_form(std::uint64_t first, std::uint64_t current, std::uint8_t long_code,
                                std::uint8_t short_code) noexcept;

// The warning head of an overlapping copy of an already encoded value.
std::string overlap_head_for(layout_types::Any0Variant layout, bool borrowed);
std::string overlap_head_for_union(std::string_view union_name, bool borrowed);

// ---- scalars and text --------------------------------------------------------------------------

namespace detail {

template <class T>
WriteResult write_scalar(std::uint8_t code, T payload, BufferControl bc) {
    const DataShift before = bc.total_data_shift;
    make_room(bc, 1 + sizeof(T));
    std::uint8_t* d = bc.current_ptr();
    d[0] = code;
    std::memcpy(d + 1, &payload, sizeof(T));
    return WriteResult{1 + sizeof(T), bc.total_data_shift - before, bc.end};
}

// Short, medium or long by length: code + u8, code+1 + u16, code+2 + u64.
inline constexpr std::uint64_t length_prefix_size(std::uint64_t n) noexcept { return n <= 255 ? 2 : n <= 65535 ? 3 : 9; }
WriteResult write_length_prefixed(std::uint8_t short_code, const std::uint8_t* p, std::uint64_t n, BufferControl bc);

}  // namespace detail

inline WriteResult write_to_buf(std::int32_t x, BufferControl bc) { return detail::write_scalar(10, x, bc); }
inline WriteResult write_to_buf(std::int64_t x, BufferControl bc) { return detail::write_scalar(11, x, bc); }
inline WriteResult write_to_buf(std::uint32_t x, BufferControl bc) { return detail::write_scalar(13, x, bc); }
inline WriteResult write_to_buf(std::uint64_t x, BufferControl bc) { return detail::write_scalar(14, x, bc); }
inline WriteResult write_to_buf(double x, BufferControl bc) { return detail::write_scalar(16, x, bc); }
inline WriteResult write_to_buf(bool x, BufferControl bc) {
    return detail::write_scalar(8, static_cast<std::uint8_t>(x ? 1 : 0), bc);
}
inline WriteResult write_to_buf(std::uint8_t x, BufferControl bc) { return detail::write_scalar(79, x, bc); }
inline WriteResult write_to_buf(std::int8_t x, BufferControl bc) { return detail::write_scalar(9, x, bc); }
inline WriteResult write_to_buf(Nil, BufferControl bc) { return detail::write_scalar(7, std::uint8_t{0}, bc); }
// The encoded size of text or bytes of n bytes.
inline constexpr std::uint64_t length_prefixed_size(std::uint64_t n) noexcept { return detail::length_prefix_size(n) + n; }

inline WriteResult write_to_buf(std::string_view s, BufferControl bc) {
    return detail::write_length_prefixed(17, reinterpret_cast<const std::uint8_t*>(s.data()), s.size(), bc);
}
inline WriteResult write_to_buf(const std::string& s, BufferControl bc) { return write_to_buf(std::string_view(s), bc); }
inline WriteResult write_to_buf(const char* s, BufferControl bc) { return write_to_buf(std::string_view(s), bc); }
inline WriteResult write_to_buf(ByteSlice b, BufferControl bc) {
    return detail::write_length_prefixed(20, b.bytes.data(), b.bytes.size(), bc);
}

// ---- values that are already encoded -----------------------------------------------------------

// Copies the encoding of a value that lies elsewhere (never inside the value being built: a
// growth would move it away).
WriteResult write_to_buf(const layout_types::Any0_& v, BufferControl bc);

template <class H>
    requires requires(const H& h) {
        { h.to_bytes() } -> std::same_as<layout_types::ValueBytes>;
        H::kVariant;
    }
WriteResult write_to_buf(const H& h, BufferControl bc) {
    const std::string head = overlap_head_for(H::kVariant, false);
    return write_with_strategy(bc, [&] {
        auto b = h.to_bytes();
        return std::pair{b.data(), b.size()};
    }, head);
}

template <class U>
    requires requires(const U& u) {
        { u.to_bytes() } -> std::same_as<layout_types::ValueBytes>;
        u.member;
        U::kMembers;
    }
WriteResult write_to_buf(const U& u, BufferControl bc) {
    const std::string head = overlap_head_for_union(U::kUnionName, false);
    return write_with_strategy(bc, [&] {
        auto b = u.to_bytes();
        return std::pair{b.data(), b.size()};
    }, head);
}

// ---- writer functions and composites ---------------------------------------------------------

template <class F>
concept WriterFunction = std::is_invocable_r_v<WriteResult, F, BufferControl>;

template <WriterFunction F>
WriteResult write_to_buf(F&& f, BufferControl bc) {
    return std::forward<F>(f)(nested(bc));
}

template <class T>
WriteResult write_to_buf(const std::optional<T>& x, BufferControl bc);
template <class T>
WriteResult write_to_buf(const std::vector<T>& xs, BufferControl bc);
template <class T, std::size_t N>
WriteResult write_to_buf(const std::array<T, N>& xs, BufferControl bc);
template <class... Ts>
WriteResult write_to_buf(const std::tuple<Ts...>& xs, BufferControl bc);
template <class A, class B>
WriteResult write_to_buf(const std::pair<A, B>& xs, BufferControl bc);

// Anything `write_to_buf` accepts.
template <class T>
concept Writable = requires(const T& x, BufferControl bc) {
    { write_to_buf(x, bc) } -> std::same_as<WriteResult>;
};

// Writes x through a copy of the cursor and applies the report.
template <class T>
void write_into(BufferControl& bc, const T& x) {
    apply(bc, write_to_buf(x, bc));
}

// An array of members written by `each(cursor)` on a nested cursor, finished by the short-form
// rule.
template <class Each>
WriteResult write_array(BufferControl bc, Each&& each) {
    BufferControl n = nested(bc);
    n = write_raw(n, layout_types::HeaderCode::Array2);
    n = write_raw(n, std::uint64_t{0});
    each(n);
    std::uint64_t size = finish_short_form(n.start, n.current, 41, 40);
    return WriteResult{size, n.total_data_shift, n.end};
}

template <class T>
WriteResult write_to_buf(const std::optional<T>& x, BufferControl bc) {
    if (!x) return write_to_buf(Nil{}, bc);
    return write_to_buf(*x, bc);
}

template <class T>
WriteResult write_to_buf(const std::vector<T>& xs, BufferControl bc) {
    return write_array(bc, [&](BufferControl& n) {
        for (const auto& x : xs) write_into(n, x);
    });
}

template <class T, std::size_t N>
WriteResult write_to_buf(const std::array<T, N>& xs, BufferControl bc) {
    return write_array(bc, [&](BufferControl& n) {
        for (const auto& x : xs) write_into(n, x);
    });
}

template <class... Ts>
WriteResult write_to_buf(const std::tuple<Ts...>& xs, BufferControl bc) {
    return write_array(bc, [&](BufferControl& n) { std::apply([&](const auto&... x) { (write_into(n, x), ...); }, xs); });
}

template <class A, class B>
WriteResult write_to_buf(const std::pair<A, B>& xs, BufferControl bc) {
    return write_array(bc, [&](BufferControl& n) {
        write_into(n, xs.first);
        write_into(n, xs.second);
    });
}

}  // namespace qel::various::memory
