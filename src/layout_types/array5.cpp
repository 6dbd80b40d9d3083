// Array5: the element encodings whole in a data region, found through an embedded Array4 of
// their start offsets. Only the offsets give the order; readers never assume that encodings are
// back to back or in index order.
#include <fmt/format.h>

#include <algorithm>
#include <vector>

#include "kit/panic.hpp"
#include "layout_types/array_iterators.hpp"
#include "layout_types/container_text_forms.hpp"

namespace qel::layout_types {
namespace {

constexpr std::uint64_t kMax48 = (std::uint64_t{1} << 48) - 1;

void put_le(std::vector<std::uint8_t>& out, std::uint64_t v, int width) {
    for (int k = 0; k < width; ++k) out.push_back(static_cast<std::uint8_t>(v >> (8 * k)));
}

// The offsets array first (its width chosen from the data size alone), then the whole value.
Array5_ build(const std::vector<ValueBytes>& encodings) {
    std::uint64_t data_size = 0;
    std::vector<std::uint64_t> starts;
    starts.reserve(encodings.size());
    for (ValueBytes b : encodings) {
        starts.push_back(data_size);
        data_size += b.size();
    }
    std::vector<Any0_> offsets;
    offsets.reserve(starts.size());
    for (std::uint64_t s : starts)
        offsets.push_back(data_size < 256                        ? offset_as_uint8(s)
                          : data_size <= 0xFFFFFFFFull ? offset_as_uint32(s)
                                                                 : offset_as_uint64(s));
    Array4_ offset_array = *Array4_::from_iterator(offsets);
    ValueBytes a = offset_array.to_bytes();
    const std::uint64_t data_offset = 14 + a.size();
    std::uint64_t total = 0;
    if (__builtin_add_overflow(data_offset, data_size, &total) || total > kMax48)
        panic(fmt::format("Array5 total size does not fit in 48 bits ({} bytes of data)", data_size));
    std::vector<std::uint8_t> out = {42, 33};
    out.reserve(total);
    put_le(out, total, 6);
    put_le(out, data_offset, 6);
    out.insert(out.end(), a.begin(), a.end());
    for (ValueBytes b : encodings) out.insert(out.end(), b.begin(), b.end());
    return Array5_::at(copy_to_shelf(out));
}

}  // namespace

Array5_ Array5_::from_iterator(std::span<const Any0_> values) {
    std::vector<ValueBytes> encodings;
    encodings.reserve(values.size());
    for (const Any0_& v : values) encodings.push_back(v.to_bytes());
    return build(encodings);
}

Array5_ Array5_::from_iterator(ArrayIterator values) {
    // Fixed-stride elements are rebuilt on the shelf one by one; their bytes stay there until
    // the array is written.
    std::vector<Any0_> kept;
    while (auto v = values.next()) kept.push_back(*v);
    return from_iterator(std::span<const Any0_>(kept));
}

std::uint64_t Array5_::total_size() const { return read_le_u48(ptr() + 2); }
const std::uint8_t* Array5_::data_region() const { return ptr() + read_le_u48(ptr() + 8); }
Array4_ Array5_::offsets() const { return Array4_::at(ptr() + 14); }

std::uint64_t Array5_::length() const { return offsets().length(); }

std::optional<std::uint64_t> Array5_::offset_at_no_alloc(std::uint64_t i) const {
    const Array4_ o = offsets();
    const std::uint64_t stride = o.stride();
    if (stride == 0 || i >= o.length()) return std::nullopt;
    const std::uint8_t* p = o.ptr();
    const std::uint8_t header = p[12] != 0 ? p[12] : p[13];
    const std::uint8_t* slot = p + 14 + i * stride;
    switch (header) {
    case 79: return slot[0];
    case 13:
        if (stride >= 4) return read_le_u32(slot);
        return std::nullopt;
    case 14:
        if (stride >= 8) return read_le_u64(slot);
        return std::nullopt;
    default: return std::nullopt;
    }
}

Array4_ Array5_::offset_list() const { return Array4_::at(copy_to_shelf(offsets().to_bytes())); }

std::optional<Any0_> Array5_::get(std::uint64_t i) const {
    auto offset = offset_at_no_alloc(i);
    if (!offset) return std::nullopt;
    return qel_value_from_pointer(data_region() + *offset);
}

ArrayIterator Array5_::iter() const { return ArrayIterator::indexed(data_region(), length(), offsets()); }

bool Array5_::contains(const Any0_& x) const {
    ValueBytes want = x.to_bytes();
    ArrayIterator it = iter();
    while (auto e = it.next())
        if (std::ranges::equal(e->to_bytes(), want)) return true;
    return false;
}

std::string Array5_::repr() const {
    std::string out = "[";
    ArrayIterator it = iter();
    bool first = true;
    while (auto e = it.next()) {
        if (!first) out += ", ";
        first = false;
        out += e->repr();
    }
    return out + "]";
}

std::pair<std::string, bool> Array5_::pretty_print(std::size_t depth, bool force_multiline) const {
    // Only the length of the one-line form decides: a child spanning lines does not by itself
    // break the array.
    std::vector<TextItem> items;
    ArrayIterator it = iter();
    while (auto e = it.next()) items.push_back({e->pretty_print(depth + 1, false).first, false});
    return lay_out_items(items, "[", "[\n", "]", depth, force_multiline);
}

}  // namespace qel::layout_types
