#pragma once
// The builder of hashed dicts (Dict3): pairs are appended in order with their key hashes, and
// `prepare` sizes the lookup list (more slots than 1.4 times the keys, at least two; slots as
// narrow as the pair bytes allow), places every key by linear probing from its home slot and
// leaves the bytes ready to write, on the calling thread's shelf (`build`) or into a vector
// (`build_to_vec`); both write the same bytes.
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "layout_types/any0.hpp"

namespace qel::various::memory {

struct PreparedDict3 {
    std::vector<std::uint8_t> lookup_list;
    std::vector<std::uint8_t> key_value_data;
    std::uint64_t num_keys_present = 0;
    std::uint64_t reserved_space = 0;
    std::uint64_t size = 0;
    std::uint8_t num_hash_bits = 0;
    std::uint8_t lookup_list_pointer_size = 0;
};

class Dict3Builder {
public:
    // Appends the pair; a key already present is not looked for (it is stored, counted and
    // walked twice; a lookup finds the pair added first). A key that cannot be hashed (a Dict2
    // or a Set2) is refused with a message and nothing is appended.
    std::expected<void, std::string> add_key_val_no_duplicate_key_check(const layout_types::Any0_& key,
                                                                        const layout_types::Any0_& value);
    // A text key, written as a string value in its shortest form on the calling thread's shelf.
    std::expected<void, std::string> add_key_val_no_duplicate_key_check(std::string_view key,
                                                                        const layout_types::Any0_& value);

    // Lower bounds for the hash bits and the slot width (a smaller computed value is raised to
    // them), and bytes kept free after the pairs as one filler block. A well-formed Dict3 has at
    // most 30 hash bits and 8-byte slots: larger minimums are refused, the builder unchanged.
    std::expected<void, std::string> set_min_num_hash_bits(std::uint8_t bits);
    std::expected<void, std::string> set_min_lookup_list_pointer_size(std::uint8_t width);
    void set_reserved_space(std::uint64_t bytes) { reserved_space_ = bytes; }

    const std::vector<std::uint8_t>& key_value_data() const noexcept { return key_value_data_; }
    const std::vector<std::pair<std::uint64_t, std::uint64_t>>& hashes_and_offsets() const noexcept {
        return hashes_and_offsets_;
    }

    PreparedDict3 prepare() &&;
    layout_types::Dict3_ build() &&;
    std::vector<std::uint8_t> build_to_vec() &&;

private:
    std::vector<std::uint8_t> key_value_data_;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> hashes_and_offsets_;  // (key hash, key offset)
    std::optional<std::uint8_t> min_num_hash_bits_;
    std::optional<std::uint8_t> min_lookup_list_pointer_size_;
    std::optional<std::uint64_t> reserved_space_;
};

}  // namespace qel::various::memory
