#include "fx/dbms/dict3_image.hpp"

#include <cmath>
#include <cstring>

#include "layout_types/dict3.hpp"
#include "various/memory/builders.hpp"

namespace qel::fx::dbms {

namespace {

template <class T>
void put(Bytes& out, T v, std::size_t width = sizeof(T)) {
    std::uint8_t b[sizeof(T)];
    std::memcpy(b, &v, sizeof(T));
    out.insert(out.end(), b, b + width);
}

}  // namespace

std::uint64_t dict3_hash_bytes(std::span<const std::uint8_t> b) { return layout_types::dict3_hash_bytes(b); }

// The container values' key hash, so that the snapshot's slots agree with every Dict3 reader; a
// key that has no compact form (Dict2, Set2) is hashed as given, as before.
std::uint64_t dict3_key_hash(std::span<const std::uint8_t> key) {
    if (auto h = layout_types::dict3_key_hash(layout_types::qel_value_from_pointer_no_copy(key.data()))) return *h;
    return dict3_hash_bytes(key);
}

Bytes dict3_encoding(const std::vector<Pair>& pairs) {
    Bytes data;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> hashes;  // (hash, offset of the key)
    for (const auto& [k, v] : pairs) {
        hashes.emplace_back(dict3_key_hash(k), data.size());
        data.insert(data.end(), k.begin(), k.end());
        data.insert(data.end(), v.begin(), v.end());
    }
    const std::uint64_t n = pairs.size();
    unsigned bits = 1;
    if (n > 0) {
        auto scaled = static_cast<std::uint64_t>(std::floor(static_cast<double>(n) * 1.4));
        bits = 0;
        while (scaled) {
            ++bits;
            scaled >>= 1;
        }
        bits = std::max(bits, 1u);
    }
    const std::uint64_t f = data.size();
    const unsigned width = f < (1ull << 8) ? 1 : f < (1ull << 16) ? 2 : f < (1ull << 24) ? 3 : f < (1ull << 32) ? 4
                           : f < (1ull << 40) ? 5 : 6;
    const std::uint64_t slots = std::uint64_t{1} << bits;
    Bytes lookup(slots * width, 0xFF);
    for (const auto& [hash, offset] : hashes) {
        std::uint64_t p = (hash & (slots - 1)) * width;
        auto empty = [&](std::uint64_t at) {
            for (unsigned i = 0; i < width; ++i)
                if (lookup[at + i] != 0xFF) return false;
            return true;
        };
        while (!empty(p)) p = (p + width) % lookup.size();
        for (unsigned i = 0; i < width; ++i) lookup[p + i] = static_cast<std::uint8_t>(offset >> (8 * i));
    }
    Bytes out{82, 3};
    put(out, static_cast<std::uint64_t>(18 + lookup.size() + data.size()));
    put(out, n, 6);
    out.push_back(static_cast<std::uint8_t>(bits));
    out.push_back(static_cast<std::uint8_t>(width));
    out.insert(out.end(), lookup.begin(), lookup.end());
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

layout_types::Any0_ dict3_on_shelf(const std::vector<Pair>& pairs) {
    namespace mem = various::memory;
    const Bytes encoding = dict3_encoding(pairs);
    auto handle = mem::BufMut(mem::Shelf::FixedSize(encoding.size())).push_raw(encoding).freeze();
    layout_types::Any0_ v{};
    v.variant_number = static_cast<std::uint8_t>(layout_types::Any0Variant::Dict3);
    std::memcpy(v.handle.data(), handle.data(), handle.size());
    return v;
}

}  // namespace qel::fx::dbms
