// Query values: a query expression of any kind with optional type information.
#include <cstring>

#include "kit/panic.hpp"
#include "layout_types/any0.hpp"
#include "layout_types/array_iterators.hpp"
#include "layout_types/container_text_forms.hpp"
#include "various/memory/write.hpp"

namespace qel::layout_types {
namespace {

namespace mem = various::memory;

// Whether the array has exactly two elements (a fixed-stride form of stride 0 has none to count).
bool has_two_elements(const Array_& array) {
    ArrayIterator it = array.into_iter();
    std::size_t n = 0;
    while (n < 3 && it.next()) ++n;
    return n == 2;
}

}  // namespace

std::expected<Query_, std::string> Query_::from_parts(const Any0_& type_info, const Any0_& query_value) {
    const bool nil = type_info.variant() == Any0Variant::Nil;
    auto array = type_info.narrow<Array_>();
    if (!nil && !(array && has_two_elements(*array)))
        return std::unexpected(std::string("Query type_info must be Nil or an Array with exactly two elements"));
    const ValueBytes info = type_info.to_bytes(), value = query_value.to_bytes();
    std::uint64_t total = 6;
    if (__builtin_add_overflow(total, info.size(), &total) || __builtin_add_overflow(total, value.size(), &total) ||
        total > 0xFFFF'FFFFull)
        return std::unexpected(std::string("Query exceeds the 4 GiB size limit"));
    // The size is known before writing, so the placeholder is written with its final value.
    const auto size32 = static_cast<std::uint32_t>(total);
    const std::array<std::uint8_t, 2> header = {111, 1};
    mem::BufferControl bc = mem::get_buffer_control(mem::Shelf::Default);
    bc = mem::write_raw(bc, std::span<const std::uint8_t>(header));
    bc = mem::write_raw_le(bc, size32);
    bc = mem::write_raw(bc, info);
    bc = mem::write_raw(bc, value);
    mem::finalize_allocation(bc);
    return at(reinterpret_cast<const std::uint8_t*>(bc.start));
}

Query_ Query_::new_(const Any0_& query_value) {
    Any0_ nil{};
    nil.variant_number = static_cast<std::uint8_t>(Any0Variant::Nil);
    nil.handle[0] = 7;
    auto q = from_parts(nil, query_value);
    if (!q) qel::panic("Nil is valid Query type_info");
    return *q;
}

Query_ Query_::with_type_info(const Array_& type_info, const Any0_& query_value) {
    auto q = from_parts(to_any0(type_info), query_value);
    if (!q) qel::panic("an Array is valid Query type_info");
    return *q;
}

Any0_ Query_::type_info() const { return qel_value_from_pointer_no_copy(ptr() + 6); }

Any0_ Query_::query_value() const {
    const std::uint8_t* info = ptr() + 6;
    return qel_value_from_pointer_no_copy(info + size_of_qelvalue_at_ptr(info));
}

std::pair<std::string, bool> Query_::pretty_print(std::size_t depth, bool multiline) const {
    const std::string q = query_value().pretty_print(depth, multiline).first;
    const Any0_ info = type_info();
    if (info.variant() == Any0Variant::Nil) return {"Query(" + q + ")", multiline};
    return {"Query" + array_pretty_print(*info.narrow<Array_>(), depth, multiline).first + "(" + q + ")", multiline};
}

}  // namespace qel::layout_types
