// Array3: every element in a slot of one width, padded with one filler block, so element i is at
// 12 + i × stride and the slot region still walks like a contiguous payload.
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

// The filler of d bytes that pads a slot: nothing, the byte 1, or a sized block of zeros.
void put_filler(std::vector<std::uint8_t>& out, std::uint64_t d) {
    if (d == 0) return;
    if (d == 1) {
        out.push_back(1);
        return;
    }
    const std::size_t start = out.size();
    if (d <= 255) {
        out.push_back(2);
        out.push_back(static_cast<std::uint8_t>(d));
    } else {
        out.push_back(3);
        put_le(out, d, 8);
    }
    out.resize(start + d, 0);
}

void check_total_size(const std::uint8_t* p) {
    const std::uint64_t t = read_le_u48(p + 2);
    if (t < 12) panic(fmt::format("range start index 12 out of range for slice of length {}", t));
}

}  // namespace

Array3_ Array3_::from_iterator(std::span<const Any0_> values) {
    std::uint64_t stride = 0;
    for (const Any0_& v : values) stride = std::max<std::uint64_t>(stride, v.to_bytes().size());
    std::uint64_t total = 0;
    if (stride > 0xFFFFFFFFu || __builtin_mul_overflow(stride, values.size(), &total) ||
        __builtin_add_overflow(total, std::uint64_t{12}, &total) || total > kMax48)
        panic(fmt::format("Array3 total size does not fit in 48 bits ({} elements of stride {})", values.size(), stride));
    std::vector<std::uint8_t> out = {42, 16};
    out.reserve(total);
    put_le(out, total, 6);
    put_le(out, stride, 4);
    for (const Any0_& v : values) {
        ValueBytes b = v.to_bytes();
        out.insert(out.end(), b.begin(), b.end());
        put_filler(out, stride - b.size());
    }
    return at(copy_to_shelf(out));
}

std::uint64_t Array3_::total_size() const { return read_le_u48(ptr() + 2); }
std::uint32_t Array3_::stride() const { return read_le_u32(ptr() + 8); }

std::uint64_t Array3_::length() const {
    check_total_size(ptr());
    const std::uint64_t s = stride();
    return s == 0 ? 0 : (total_size() - 12) / s;
}

std::optional<Any0_> Array3_::get(std::uint64_t i) const {
    check_total_size(ptr());
    const std::uint64_t s = stride();
    if (s == 0 || i >= (total_size() - 12) / s) return std::nullopt;
    return qel_value_from_pointer(ptr() + 12 + i * s);
}

bool Array3_::contains(const Any0_& x) const {
    ValueBytes want = x.to_bytes();
    IteratorArrayPtr it(ptr() + 12, ptr() + total_size());
    while (auto e = it.next())
        if (std::ranges::equal(ValueBytes(*e, size_of_qelvalue_at_ptr(*e)), want)) return true;
    return false;
}

std::pair<std::string, bool> Array3_::pretty_print(std::size_t depth, bool force_multiline) const {
    std::vector<TextItem> items;
    const std::uint64_t n = length();
    for (std::uint64_t i = 0; i < n; ++i) {
        auto [text, multiline] = get(i)->pretty_print(depth + 1, false);
        items.push_back({std::move(text), multiline});
    }
    return lay_out_items(items, "[", "[\n", "]", depth, force_multiline);
}

}  // namespace qel::layout_types
