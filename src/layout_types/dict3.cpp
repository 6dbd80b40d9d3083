#include "layout_types/dict3.hpp"

#include <fmt/format.h>

#include <cstring>

#include "kit/panic.hpp"
#include "layout_types/container_text_forms.hpp"
#include "layout_types/container_walkers.hpp"
#include "qel_functions/collections/compact.hpp"
#include "various/lookup_key_equal.hpp"

namespace qel::layout_types {
namespace {

std::uint64_t u64_at(std::span<const std::uint8_t> b, std::size_t i) {
    std::uint64_t x;
    std::memcpy(&x, b.data() + i, 8);
    return x;
}

std::uint64_t fold(std::uint64_t x, std::uint64_t y) {
    const unsigned __int128 p = static_cast<unsigned __int128>(x) * y;
    return static_cast<std::uint64_t>(p) ^ static_cast<std::uint64_t>(p >> 64);
}

[[noreturn]] void out_of_bounds(std::uint64_t len, std::uint64_t index) {
    panic(fmt::format("index out of bounds: the len is {} but the index is {}", len, index));
}

// The parts of a stored Dict3 that every reader needs, checked against its stored size.
struct Dict3View {
    const std::uint8_t* p;
    std::uint64_t size;
    std::uint8_t bits;  // only the low six bits are a shift count
    std::uint8_t width;
    std::uint64_t data_start;
};

Dict3View view_of(const std::array<std::uint8_t, 9>& handle) {
    if (handle[0] != kStoredElsewhere) panic("💥 A Dict3 handle must point at its encoding 💥");
    const std::uint8_t* p = stored_address(handle.data());
    const std::uint64_t size = read_le_u64(p + 2);
    if (size < 18) out_of_bounds(size, 17);
    const std::uint8_t bits = p[16] & 63, width = p[17];
    const unsigned __int128 end = 18 + (static_cast<unsigned __int128>(width) << bits);
    if (end > size) out_of_bounds(size, static_cast<std::uint64_t>(std::min<unsigned __int128>(end, UINT64_MAX)));
    return {p, size, bits, width, static_cast<std::uint64_t>(end)};
}

Any0_ text_key(std::string_view text) { return to_any0(String_::new_(text)); }

bool is_contiguous_array(const Any0_& v) { return v.variant() == Any0Variant::Array1 || v.variant() == Any0Variant::Array2; }

}  // namespace

std::uint64_t dict3_hash_bytes(std::span<const std::uint8_t> b) {
    const std::size_t n = b.size();
    if (n <= 8) {
        std::uint64_t h = 0xcbf29ce484222325ull;
        for (std::uint8_t c : b) h = (h ^ c) * 0x100000001b3ull;
        return h;
    }
    std::uint64_t s0 = 0x243f6a8885a308d3ull, s1 = 0x13198a2e03707344ull;
    if (n <= 16) {
        s0 ^= u64_at(b, 0);
        s1 ^= u64_at(b, n - 8);
    } else {
        for (std::size_t o = 0; o < n - 16; o += 16) {
            const std::uint64_t t = fold(s0 ^ u64_at(b, o), u64_at(b, o + 8) ^ 0xa4093822299f31d0ull);
            s0 = s1;
            s1 = t;
        }
        s0 ^= u64_at(b, n - 16);
        s1 ^= u64_at(b, n - 8);
    }
    std::uint64_t h = fold(s0, s1) ^ n;
    h *= 0xf1357aea2e62a9c5ull;
    return (h << 26) | (h >> 38);
}

std::optional<std::uint64_t> dict3_key_hash(const Any0_& key) {
    auto c = qel_functions::collections::try_compact(key);
    if (!c) return std::nullopt;
    return dict3_hash_bytes(c->to_bytes());
}

std::uint64_t Dict3_::key_value_data_start_offset() const { return view_of(bytes).data_start; }
std::uint64_t Dict3_::stored_size() const { return view_of(bytes).size; }
std::uint64_t Dict3_::num_keys_present() const {
    const Dict3View d = view_of(bytes);
    std::uint64_t n = 0;
    std::memcpy(&n, d.p + 10, 6);
    return n;
}

std::optional<Any0_> Dict3_::get(const Any0_& key) const {
    const Dict3View d = view_of(bytes);
    if (d.width == 0) return std::nullopt;
    // A wider slot than an offset can fill is no Dict3 any reader could have been given.
    if (d.width > kDict3MaxSlotWidth) panic(fmt::format("💥 Invalid Dict3 slot width {} 💥", d.width));
    auto compacted = qel_functions::collections::try_compact(key);
    if (!compacted) return std::nullopt;
    const ValueBytes probe = compacted->to_bytes();
    const std::uint64_t slots = std::uint64_t{1} << d.bits;
    const std::uint64_t data_len = d.size - d.data_start;
    const std::uint8_t* data = d.p + d.data_start;
    std::uint64_t i = dict3_hash_bytes(probe) & (slots - 1);
    for (std::uint64_t tried = 0; tried < slots; ++tried, i = (i + 1) & (slots - 1)) {
        const std::uint8_t* slot = d.p + 18 + i * d.width;
        bool rest_ff = true;
        for (std::uint8_t j = 1; j < d.width; ++j) rest_ff = rest_ff && slot[j] == 0xFF;
        if (rest_ff && slot[0] == 0xFF) return std::nullopt;
        if (rest_ff && slot[0] == 0xFE) continue;
        std::uint64_t o = 0;
        std::memcpy(&o, slot, d.width);
        if (o >= data_len) out_of_bounds(data_len, o);
        const std::uint8_t* k = data + o;
        const Any0_ stored = qel_value_from_pointer_no_copy(k);
        bool found = various::lookup_key_equal(stored, key);
        if (!found && is_contiguous_array(stored)) {
            const auto compacted = qel_functions::collections::compact(stored);
            const ValueBytes c = compacted.to_bytes();
            found = c.size() == probe.size() && std::memcmp(c.data(), probe.data(), c.size()) == 0;
        }
        if (!found) continue;
        const std::uint64_t key_size = size_of_qelvalue_at_ptr(k);
        if (key_size >= data_len - o) out_of_bounds(data_len, o + key_size);
        return qel_value_from_pointer(k + key_size);
    }
    return std::nullopt;
}

std::optional<Any0_> Dict3_::get(std::string_view key) const { return get(text_key(key)); }
std::optional<Any0_> Dict3_::get(const String_& key) const { return get(to_any0(key)); }
std::optional<Any0_> Dict3_::get(const SymbolicExpression_& key) const { return get(Any0_::from(key)); }
std::optional<Any0_> Dict3_::get(std::int32_t key) const {
    std::uint8_t b[5] = {10};
    std::memcpy(b + 1, &key, 4);
    return get(qel_value_from_pointer_no_copy(b));
}

namespace {
DictItemRegion region_of(const std::array<std::uint8_t, 9>& handle) {
    const Dict3View d = view_of(handle);
    return {d.p, d.p + d.data_start, d.p + d.size};
}
}  // namespace

IteratorKeysDict1 Dict3_::keys() const { return IteratorKeysDict1(region_of(bytes)); }
IteratorValuesDict1 Dict3_::values() const { return IteratorValuesDict1(region_of(bytes)); }
IteratorItemsDict1 Dict3_::items() const { return IteratorItemsDict1(region_of(bytes)); }
bool Dict3_::is_empty() const { return !keys().next().has_value(); }

std::pair<std::string, bool> Dict3_::pretty_print(std::size_t indentation, bool force_multiline) const {
    region_of(bytes);
    return dict_pretty_print(Dict_::from_layout_handle(static_cast<std::uint8_t>(DictMember::Dict3), bytes.data()),
                             indentation, force_multiline);
}

}  // namespace qel::layout_types
