// Array4: the header every element shares is stored once; each element's encoding without it
// sits in a zero-filled slot of one width, so element i is at 14 + i × stride.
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

void check_total_size(const std::uint8_t* p) {
    const std::uint64_t t = read_le_u48(p + 2);
    if (t < 14) panic(fmt::format("range start index 14 out of range for slice of length {}", t));
}

}  // namespace

std::expected<Array4_, std::string> Array4_::from_iterator(std::span<const Any0_> values) {
    if (values.empty()) {
        static constexpr std::uint8_t kEmpty[14] = {42, 32, 14, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
        return at(copy_to_shelf(kEmpty));
    }
    ValueBytes first = values[0].to_bytes();
    const bool two_byte = is_family_byte(first[0]);
    const std::size_t head = two_byte ? 2 : 1;
    const std::uint8_t header0 = two_byte ? first[0] : 0;
    const std::uint8_t header1 = two_byte ? first[1] : first[0];
    std::uint64_t stride = 0;
    for (std::size_t i = 0; i < values.size(); ++i) {
        ValueBytes b = values[i].to_bytes();
        const bool same = two_byte ? (b.size() >= 2 && b[0] == header0 && b[1] == header1) : b[0] == header1;
        if (!same)
            return std::unexpected(fmt::format("Array4 requires all elements to have the same layout type. Element at "
                                               "index {} has a different type than element 0.",
                                               i));
        stride = std::max<std::uint64_t>(stride, b.size() - head);
    }
    // Values that are a header alone leave nothing to store: with stride 0 the count reads back
    // as 0 and every element would be lost.
    if (stride == 0)
        return std::unexpected(fmt::format("Array4 cannot hold values whose encoding is only their header ({} given): "
                                           "they would read back as an empty array",
                                           values.size()));
    std::uint64_t total = 0;
    if (stride > 0xFFFFFFFFu || __builtin_mul_overflow(stride, values.size(), &total) ||
        __builtin_add_overflow(total, std::uint64_t{14}, &total) || total > kMax48)
        panic(fmt::format("Array4 total size does not fit in 48 bits ({} elements of stride {})", values.size(), stride));
    std::vector<std::uint8_t> out = {42, 32};
    out.reserve(total);
    put_le(out, total, 6);
    put_le(out, stride, 4);
    out.push_back(header0);
    out.push_back(header1);
    for (const Any0_& v : values) {
        ValueBytes b = v.to_bytes();
        out.insert(out.end(), b.begin() + head, b.end());
        out.resize(out.size() + (stride - (b.size() - head)), 0);
    }
    return at(copy_to_shelf(out));
}

Any0_ Array4_::reconstruct_value(const std::uint8_t* payload, std::size_t length, std::uint8_t header0,
                                 std::uint8_t header1) {
    std::vector<std::uint8_t> bytes;
    bytes.reserve(length + 2);
    if (header0 != 0) bytes.push_back(header0);
    bytes.push_back(header1);
    bytes.insert(bytes.end(), payload, payload + length);
    return qel_value_from_pointer(copy_to_shelf(bytes));
}

std::uint64_t Array4_::total_size() const { return read_le_u48(ptr() + 2); }
std::uint32_t Array4_::stride() const { return read_le_u32(ptr() + 8); }

std::uint64_t Array4_::length() const {
    check_total_size(ptr());
    const std::uint64_t s = stride();
    return s == 0 ? 0 : (total_size() - 14) / s;
}

std::optional<Any0_> Array4_::get(std::uint64_t i) const {
    check_total_size(ptr());
    const std::uint64_t s = stride();
    if (s == 0 || i >= (total_size() - 14) / s) return std::nullopt;
    return reconstruct_value(ptr() + 14 + i * s, s, ptr()[12], ptr()[13]);
}

ArrayIterator Array4_::iter4() const {
    check_total_size(ptr());
    const std::uint8_t* p = ptr();
    return ArrayIterator::fixed_stride(p + 14, p + total_size(), stride(), p[12], p[13]);
}

bool Array4_::contains(const Any0_& x) const {
    ValueBytes want = x.to_bytes();
    ArrayIterator it = iter4();
    while (auto e = it.next())
        if (std::ranges::equal(e->to_bytes(), want)) return true;
    return false;
}

std::pair<std::string, bool> Array4_::pretty_print(std::size_t depth, bool force_multiline) const {
    std::vector<TextItem> items;
    ArrayIterator it = iter4();
    while (auto e = it.next()) {
        auto [text, multiline] = e->pretty_print(depth + 1, false);
        items.push_back({std::move(text), multiline});
    }
    return lay_out_items(items, "[", "[\n", "]", depth, force_multiline);
}

}  // namespace qel::layout_types
