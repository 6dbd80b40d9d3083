#pragma once
// Builders that assemble arrays, dicts, sets, strings and byte strings in their final place:
// start (a reservation on the shelf, a borrowed vector or slice, or a parent's cursor), append,
// then `freeze` (started on an allocator: rewrites the header into the smallest form, gives back
// the spare space and returns the handle) or `finalize` (started on a parent's cursor: the same
// rewrite, and the report for the parent). A builder is one cursor, passed and returned by value.
//
// Builders do not deduplicate: equal set members and equal dict keys all stay, in order.
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "various/memory/writable.hpp"

namespace qel::various::memory {

// A stored-elsewhere union handle of the given member at `addr`.
template <class U>
U union_at(std::uint8_t member, std::uint64_t addr) noexcept {
    U u{};
    u.member = member;
    u.payload[0] = layout_types::kStoredElsewhere;
    std::memcpy(u.payload.data() + 1, &addr, 8);
    return u;
}

class ArrayMut_ {
public:
    explicit ArrayMut_(BufferControl bc) : bc_(bc) {}
    ArrayMut_ append(const auto& x) && {
        write_into(bc_, x);
        return std::move(*this);
    }
    layout_types::Array_ freeze() &&;
    WriteResult finalize() &&;
    const BufferControl& cursor() const noexcept { return bc_; }

private:
    BufferControl bc_;
};

class DictMut_ {
public:
    explicit DictMut_(BufferControl bc) : bc_(bc) {}
    DictMut_ insert(const auto& key, const auto& value) && {
        write_into(bc_, key);
        write_into(bc_, value);
        return std::move(*this);
    }
    layout_types::Dict_ freeze() &&;
    WriteResult finalize() &&;
    const BufferControl& cursor() const noexcept { return bc_; }

    // Finishes a dict written in place between `header` and `end`: returns its final size and,
    // when asked, its handle. No allocator is told anything.
    static std::pair<std::uint64_t, std::optional<layout_types::Dict_>> wrap_up(std::uint64_t header, std::uint64_t end,
                                                                                  bool want_handle) noexcept;

private:
    BufferControl bc_;
};

class SetMut_ {
public:
    explicit SetMut_(BufferControl bc) : bc_(bc) {}
    SetMut_ insert(const auto& x) && {
        write_into(bc_, x);
        return std::move(*this);
    }
    layout_types::Set_ freeze() &&;
    WriteResult finalize() &&;
    const BufferControl& cursor() const noexcept { return bc_; }

private:
    BufferControl bc_;
};

class StringMut_ {
public:
    explicit StringMut_(BufferControl bc) : bc_(bc) {}
    StringMut_ push(std::string_view text) && {
        bc_ = write_raw(bc_, text);
        return std::move(*this);
    }
    layout_types::String_ freeze() &&;
    WriteResult finalize() &&;
    const BufferControl& cursor() const noexcept { return bc_; }

private:
    BufferControl bc_;
};

class BytesMut_ {
public:
    explicit BytesMut_(BufferControl bc) : bc_(bc) {}
    BytesMut_ push(std::span<const std::uint8_t> bytes) && {
        bc_ = write_raw(bc_, bytes);
        return std::move(*this);
    }
    layout_types::Bytes_ freeze() &&;
    WriteResult finalize() &&;
    const BufferControl& cursor() const noexcept { return bc_; }

private:
    BufferControl bc_;
};

// Any bytes, written as they come; `freeze` gives back the spare space and returns the 9-byte
// stored-elsewhere handle of the start, which the caller reads as the layout it wrote.
class BufMut_ {
public:
    explicit BufMut_(BufferControl bc) : bc_(bc) {}
    BufMut_ append(const auto& x) && {
        write_into(bc_, x);
        return std::move(*this);
    }
    BufMut_ push_raw(std::span<const std::uint8_t> bytes) && {
        bc_ = write_raw(bc_, bytes);
        return std::move(*this);
    }
    std::array<std::uint8_t, 9> freeze() &&;
    const BufferControl& cursor() const noexcept { return bc_; }

private:
    BufferControl bc_;
};

// Starting a builder: on a `Shelf` choice (a new reservation), a borrowed vector or slice, or a
// parent's (nested) cursor. All but `BufMut` write their long header and a u64 zero.
ArrayMut_ ArrayMut(BufferControl bc);
DictMut_ DictMut(BufferControl bc);
SetMut_ SetMut(BufferControl bc);
StringMut_ StringMut(BufferControl bc);
BytesMut_ BytesMut(BufferControl bc);
inline BufMut_ BufMut(BufferControl bc) { return BufMut_(bc); }

template <AllocatorLike P>
ArrayMut_ ArrayMut(P&& parent) { return ArrayMut(get_buffer_control(parent)); }
template <AllocatorLike P>
DictMut_ DictMut(P&& parent) { return DictMut(get_buffer_control(parent)); }
template <AllocatorLike P>
SetMut_ SetMut(P&& parent) { return SetMut(get_buffer_control(parent)); }
template <AllocatorLike P>
StringMut_ StringMut(P&& parent) { return StringMut(get_buffer_control(parent)); }
template <AllocatorLike P>
BytesMut_ BytesMut(P&& parent) { return BytesMut(get_buffer_control(parent)); }
template <AllocatorLike P>
BufMut_ BufMut(P&& parent) { return BufMut(get_buffer_control(parent)); }

// Collects values into an array on this thread's shelf, in the order the range yields them.
template <class Range>
layout_types::Array_ array_from_iter(Range&& values) {
    ArrayMut_ b = ArrayMut(Shelf::Default);
    for (const layout_types::Any0_& v : values) b = std::move(b).append(v);
    return std::move(b).freeze();
}

// Appends `first`, then every element the iterator yields, to an open array builder.
ArrayMut_ prepend_to_elements(ArrayMut_ builder, const layout_types::Any0_& first, layout_types::ArrayIterator it);

}  // namespace qel::various::memory
