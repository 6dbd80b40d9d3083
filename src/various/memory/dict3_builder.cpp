#include "various/memory/dict3_builder.hpp"

#include <fmt/format.h>

#include <bit>
#include <cstring>

#include "layout_types/dict3.hpp"
#include "union_types/type_string.hpp"
#include "various/memory/write.hpp"

namespace qel::various::memory {

using namespace layout_types;

std::expected<void, std::string> Dict3Builder::add_key_val_no_duplicate_key_check(const Any0_& key, const Any0_& value) {
    auto hash = dict3_key_hash(key);
    if (!hash)
        return std::unexpected(fmt::format("A {} key cannot be hashed: hashed dicts take no keys in the Dict2 or Set2 layout",
                                           key.layout().name));
    const std::uint64_t offset = key_value_data_.size();
    const ValueBytes k = key.to_bytes(), v = value.to_bytes();
    key_value_data_.insert(key_value_data_.end(), k.begin(), k.end());
    key_value_data_.insert(key_value_data_.end(), v.begin(), v.end());
    hashes_and_offsets_.emplace_back(*hash, offset);
    return {};
}

std::expected<void, std::string> Dict3Builder::add_key_val_no_duplicate_key_check(std::string_view key, const Any0_& value) {
    return add_key_val_no_duplicate_key_check(to_any0(String_::new_(key)), value);
}

std::expected<void, std::string> Dict3Builder::set_min_num_hash_bits(std::uint8_t bits) {
    if (bits > kDict3MaxHashBits)
        return std::unexpected(fmt::format("A Dict3 has at most {} hash bits, {} were asked for", kDict3MaxHashBits, bits));
    min_num_hash_bits_ = bits;
    return {};
}

std::expected<void, std::string> Dict3Builder::set_min_lookup_list_pointer_size(std::uint8_t width) {
    if (width > kDict3MaxSlotWidth)
        return std::unexpected(
            fmt::format("A Dict3 slot is at most {} bytes wide, {} were asked for", kDict3MaxSlotWidth, width));
    min_lookup_list_pointer_size_ = width;
    return {};
}

PreparedDict3 Dict3Builder::prepare() && {
    const std::uint64_t n = hashes_and_offsets_.size();
    const std::uint64_t f = key_value_data_.size();
    std::uint8_t bits = 1;
    if (n > 0) bits = static_cast<std::uint8_t>(std::bit_width(static_cast<std::uint64_t>(static_cast<double>(n) * 1.4)));
    if (min_num_hash_bits_) bits = std::max(bits, *min_num_hash_bits_);
    std::uint8_t width = f < (1ull << 8) ? 1 : f < (1ull << 16) ? 2 : f < (1ull << 24) ? 3 : f < (1ull << 32) ? 4
                         : f < (1ull << 40) ? 5 : 6;
    if (min_lookup_list_pointer_size_) width = std::max(width, *min_lookup_list_pointer_size_);

    const std::uint64_t slots = std::uint64_t{1} << bits;
    const std::uint64_t len = slots * width;
    std::vector<std::uint8_t> lookup(len, 0xFF);
    auto empty = [&](std::uint64_t at) {
        for (std::uint8_t i = 0; i < width; ++i)
            if (lookup[at + i] != 0xFF) return false;
        return true;
    };
    for (const auto& [hash, offset] : hashes_and_offsets_) {
        std::uint64_t p = (hash & (slots - 1)) * width;
        while (!empty(p)) p = (p + width) % len;
        for (std::uint8_t i = 0; i < width; ++i) lookup[p + i] = static_cast<std::uint8_t>(i < 8 ? offset >> (8 * i) : 0);
    }
    PreparedDict3 out;
    out.lookup_list = std::move(lookup);
    out.key_value_data = std::move(key_value_data_);
    out.num_keys_present = n;
    out.reserved_space = reserved_space_.value_or(0);
    out.size = 18 + len + f + out.reserved_space;
    out.num_hash_bits = bits;
    out.lookup_list_pointer_size = width;
    return out;
}

namespace {

// The 18 header bytes: 82 3, size, the key count in six bytes, bits, width.
std::array<std::uint8_t, 18> header_of(const PreparedDict3& d) {
    std::array<std::uint8_t, 18> h{82, 3};
    std::memcpy(h.data() + 2, &d.size, 8);
    std::memcpy(h.data() + 10, &d.num_keys_present, 6);
    h[16] = d.num_hash_bits;
    h[17] = d.lookup_list_pointer_size;
    return h;
}

}  // namespace

Dict3_ Dict3Builder::build() && {
    const PreparedDict3 d = std::move(*this).prepare();
    const auto header = header_of(d);
    BufferControl bc = get_buffer_control(Shelf::Default);
    bc = write_raw(bc, ValueBytes(header.data(), header.size()));
    bc = write_raw(bc, ValueBytes(d.lookup_list));
    bc = write_raw(bc, ValueBytes(d.key_value_data));
    bc = write_raw(bc, ParametrizedSpaceBlock{d.reserved_space});
    finalize_allocation(bc);
    return Dict3_::at(reinterpret_cast<const std::uint8_t*>(bc.start));
}

std::vector<std::uint8_t> Dict3Builder::build_to_vec() && {
    const PreparedDict3 d = std::move(*this).prepare();
    const auto header = header_of(d);
    std::vector<std::uint8_t> out;
    out.reserve(d.size);
    out.insert(out.end(), header.begin(), header.end());
    out.insert(out.end(), d.lookup_list.begin(), d.lookup_list.end());
    out.insert(out.end(), d.key_value_data.begin(), d.key_value_data.end());
    // The filler block: nothing, the byte 1, 2 and a one-byte total, or 3 and an eight-byte total,
    // then zeros up to the total.
    const std::uint64_t r = d.reserved_space;
    if (r == 1) {
        out.push_back(1);
    } else if (r >= 2 && r <= 255) {
        out.push_back(2);
        out.push_back(static_cast<std::uint8_t>(r));
        out.resize(out.size() + (r - 2), 0);
    } else if (r >= 256) {
        out.push_back(3);
        const auto at = out.size();
        out.resize(at + 8);
        std::memcpy(out.data() + at, &r, 8);
        out.resize(out.size() + (r - 9), 0);
    }
    return out;
}

}  // namespace qel::various::memory
