#include "various/memory/builders.hpp"

#include "layout_types/array_iterators.hpp"

namespace qel::various::memory {

using namespace layout_types;

namespace {

BufferControl start_long_form(BufferControl bc, HeaderCode code) {
    bc = write_raw(bc, code);
    return write_raw(bc, std::uint64_t{0});
}

// Rewrites the long header at `start` into the smallest form; returns (final size, short?).
std::pair<std::uint64_t, bool> rewrite(const BufferControl& bc, std::uint8_t long_code, std::uint8_t short_code) {
    std::uint64_t size = finish_short_form(bc.start, bc.current, long_code, short_code);
    return {size, size == (bc.current - bc.start - 9) + 2};
}

}  // namespace

ArrayMut_ ArrayMut(BufferControl bc) { return ArrayMut_(start_long_form(bc, HeaderCode::Array2)); }
DictMut_ DictMut(BufferControl bc) { return DictMut_(start_long_form(bc, HeaderCode::Dict2)); }
SetMut_ SetMut(BufferControl bc) { return SetMut_(start_long_form(bc, HeaderCode::Set2)); }
StringMut_ StringMut(BufferControl bc) { return StringMut_(start_long_form(bc, HeaderCode::StringLong)); }
BytesMut_ BytesMut(BufferControl bc) { return BytesMut_(start_long_form(bc, HeaderCode::BytesLong)); }

Array_ ArrayMut_::freeze() && {
    auto [size, is_short] = rewrite(bc_, 41, 40);
    finalize_allocation(bc_);
    return union_at<Array_>(static_cast<std::uint8_t>(is_short ? ArrayMember::Array1 : ArrayMember::Array2), bc_.start);
}

WriteResult ArrayMut_::finalize() && {
    auto [size, is_short] = rewrite(bc_, 41, 40);
    return WriteResult{size, bc_.total_data_shift, bc_.end};
}

Dict_ DictMut_::freeze() && {
    auto [size, is_short] = rewrite(bc_, 37, 36);
    finalize_allocation(bc_);
    return union_at<Dict_>(static_cast<std::uint8_t>(is_short ? DictMember::Dict1 : DictMember::Dict2), bc_.start);
}

WriteResult DictMut_::finalize() && {
    auto [size, is_short] = rewrite(bc_, 37, 36);
    return WriteResult{size, bc_.total_data_shift, bc_.end};
}

std::pair<std::uint64_t, std::optional<Dict_>> DictMut_::wrap_up(std::uint64_t header, std::uint64_t end,
                                                                  bool want_handle) noexcept {
    std::uint64_t size = finish_short_form(header, end, 37, 36);
    std::optional<Dict_> handle;
    if (want_handle) {
        bool is_short = size == (end - header - 9) + 2;
        handle = union_at<Dict_>(static_cast<std::uint8_t>(is_short ? DictMember::Dict1 : DictMember::Dict2), header);
    }
    return {size, handle};
}

Set_ SetMut_::freeze() && {
    auto [size, is_short] = rewrite(bc_, 97, 96);
    finalize_allocation(bc_);
    return union_at<Set_>(static_cast<std::uint8_t>(is_short ? SetMember::Set1 : SetMember::Set2), bc_.start);
}

WriteResult SetMut_::finalize() && {
    auto [size, is_short] = rewrite(bc_, 97, 96);
    return WriteResult{size, bc_.total_data_shift, bc_.end};
}

namespace {

// Strings take three forms: short (u8), medium (u16, payload down 6 bytes), long (u64 in place).
std::pair<std::uint64_t, StringMember> rewrite_string(const BufferControl& bc) {
    auto* p = reinterpret_cast<std::uint8_t*>(bc.start);
    const std::uint64_t n = bc.current - bc.start - 9;
    if (n <= 255) return {finish_short_form(bc.start, bc.current, 19, 17), StringMember::StringShort};
    if (n <= 65535) {
        p[0] = 18;
        const auto len = static_cast<std::uint16_t>(n);
        std::memcpy(p + 1, &len, 2);
        std::memmove(p + 3, p + 9, n);
        std::memset(p + 3 + n, 0, 6);
        return {n + 3, StringMember::StringMedium};
    }
    p[0] = 19;
    std::memcpy(p + 1, &n, 8);
    return {n + 9, StringMember::StringLong};
}

}  // namespace

String_ StringMut_::freeze() && {
    auto [size, member] = rewrite_string(bc_);
    finalize_allocation(bc_);
    return union_at<String_>(static_cast<std::uint8_t>(member), bc_.start);
}

WriteResult StringMut_::finalize() && {
    auto [size, member] = rewrite_string(bc_);
    return WriteResult{size, bc_.total_data_shift, bc_.end};
}

// Byte strings take two forms only: short (u8) or long (u64); never medium.
Bytes_ BytesMut_::freeze() && {
    auto [size, is_short] = rewrite(bc_, 22, 20);
    finalize_allocation(bc_);
    return union_at<Bytes_>(static_cast<std::uint8_t>(is_short ? BytesMember::BytesShort : BytesMember::BytesLong),
                            bc_.start);
}

WriteResult BytesMut_::finalize() && {
    auto [size, is_short] = rewrite(bc_, 22, 20);
    return WriteResult{size, bc_.total_data_shift, bc_.end};
}

std::array<std::uint8_t, 9> BufMut_::freeze() && {
    finalize_allocation(bc_);
    std::array<std::uint8_t, 9> h{};
    h[0] = kStoredElsewhere;
    std::memcpy(h.data() + 1, &bc_.start, 8);
    return h;
}

ArrayMut_ prepend_to_elements(ArrayMut_ builder, const Any0_& first, ArrayIterator it) {
    builder = std::move(builder).append(first);
    while (auto v = it.next()) builder = std::move(builder).append(*v);
    return builder;
}

}  // namespace qel::various::memory
