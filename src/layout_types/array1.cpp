// Array1 and Array2: a header, the payload length (u8 or u64) and the elements' encodings one
// after another, with optional filler blocks between them.
#include <algorithm>

#include "layout_types/array_iterators.hpp"
#include "layout_types/container_text_forms.hpp"
#include "layout_types/contiguous_array.hpp"
#include "various/memory/builders.hpp"

namespace qel::layout_types {

namespace contiguous {

Payload array1_payload(const std::uint8_t* value) noexcept { return {value + 2, value + 2 + value[1]}; }
Payload array2_payload(const std::uint8_t* value) noexcept { return {value + 9, value + 9 + read_le_u64(value + 1)}; }

std::uint64_t count(Payload p) {
    IteratorArrayPtr it(p.begin, p.end);
    std::uint64_t n = 0;
    while (it.next()) ++n;
    return n;
}

std::optional<const std::uint8_t*> nth(Payload p, std::int64_t i) {
    IteratorArrayPtr it(p.begin, p.end);
    if (i >= 0) {
        if (it.advance_by(static_cast<std::size_t>(i)) != 0) return std::nullopt;
        return it.next();
    }
    // A leading cursor runs |i| elements ahead; when it reaches the end, the trailing one stands
    // on element length + i.
    const std::uint64_t back = std::uint64_t(0) - static_cast<std::uint64_t>(i);
    IteratorArrayPtr lead(p.begin, p.end);
    for (std::uint64_t k = 0; k < back; ++k)
        if (!lead.next()) return std::nullopt;
    auto trailing = it.next();
    while (lead.next()) trailing = it.next();
    return trailing;
}

bool contains(Payload p, ValueBytes x) {
    IteratorArrayPtr it(p.begin, p.end);
    while (auto e = it.next()) {
        // The handle must outlive its bytes: an inline value's bytes live in the handle itself.
        const Any0_ element = qel_value_from_pointer_no_copy(*e);
        if (std::ranges::equal(element.to_bytes(), x)) return true;
    }
    return false;
}

Array_ compacted(Payload p, const Array_& self) {
    IteratorArrayPtr sizes(p.begin, p.end);
    std::uint64_t filled = 0;
    while (auto e = sizes.next()) filled += size_of_qelvalue_at_ptr(*e);
    if (filled == static_cast<std::uint64_t>(p.end - p.begin)) return self;
    auto builder = various::memory::ArrayMut(various::memory::Shelf::Default);
    IteratorArrayPtr it(p.begin, p.end);
    while (auto e = it.next()) builder = std::move(builder).append(qel_value_from_pointer_no_copy(*e));
    return std::move(builder).freeze();
}

}  // namespace contiguous

namespace {

template <class L>
Array_ as_union(const L& a) {
    return *Any0_::from(a).template narrow<Array_>();
}

}  // namespace

std::uint64_t Array1_::length() const { return contiguous::count(contiguous::array1_payload(ptr())); }
std::uint64_t Array2_::length() const { return contiguous::count(contiguous::array2_payload(ptr())); }

std::optional<Any0_> Array1_::nth(std::int64_t i) const {
    auto p = contiguous::nth(contiguous::array1_payload(ptr()), i);
    if (!p) return std::nullopt;
    return qel_value_from_pointer(*p);
}
std::optional<Any0_> Array2_::nth(std::int64_t i) const {
    auto p = contiguous::nth(contiguous::array2_payload(ptr()), i);
    if (!p) return std::nullopt;
    return qel_value_from_pointer(*p);
}

bool Array1_::contains(const Any0_& x) const { return contiguous::contains(contiguous::array1_payload(ptr()), x.to_bytes()); }
bool Array2_::contains(const Any0_& x) const { return contiguous::contains(contiguous::array2_payload(ptr()), x.to_bytes()); }

Array_ Array1_::compacted() const { return contiguous::compacted(contiguous::array1_payload(ptr()), as_union(*this)); }
Array_ Array2_::compacted() const { return contiguous::compacted(contiguous::array2_payload(ptr()), as_union(*this)); }

std::pair<std::string, bool> Array1_::pretty_print(std::size_t depth, bool force_multiline) const {
    return array_pretty_print(as_union(*this), depth, force_multiline);
}
std::pair<std::string, bool> Array2_::pretty_print(std::size_t depth, bool force_multiline) const {
    return array_pretty_print(as_union(*this), depth, force_multiline);
}

}  // namespace qel::layout_types
