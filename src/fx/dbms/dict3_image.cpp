#include "fx/dbms/dict3_image.hpp"

#include <cmath>
#include <cstring>

#include "layout_types/array_iterators.hpp"
#include "various/memory/builders.hpp"

namespace qel::fx::dbms {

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

template <class T>
void put(Bytes& out, T v, std::size_t width = sizeof(T)) {
    std::uint8_t b[sizeof(T)];
    std::memcpy(b, &v, sizeof(T));
    out.insert(out.end(), b, b + width);
}

Bytes compact_integer(__int128 v) {
    Bytes out;
    if (v >= 0 && v <= 255) {
        out.push_back(79);
        out.push_back(static_cast<std::uint8_t>(v));
    } else if (v >= -128 && v < 0) {
        out.push_back(9);
        out.push_back(static_cast<std::uint8_t>(static_cast<std::int8_t>(v)));
    } else if (v >= 256 && v <= 0xFFFFFFFFll) {
        out.push_back(13);
        put(out, static_cast<std::uint32_t>(v));
    } else if (v >= INT32_MIN && v < 0) {
        out.push_back(10);
        put(out, static_cast<std::int32_t>(v));
    } else if (v > 0 && v <= static_cast<__int128>(UINT64_MAX)) {
        out.push_back(14);
        put(out, static_cast<std::uint64_t>(v));
    } else if (v >= INT64_MIN && v < 0) {
        out.push_back(11);
        put(out, static_cast<std::int64_t>(v));
    } else {
        out.push_back(12);
        put(out, v);
    }
    return out;
}

// Texts and byte strings in their shortest length form: short, medium or long header.
Bytes compact_length_prefixed(std::uint8_t short_header, std::span<const std::uint8_t> payload) {
    Bytes out;
    if (payload.size() < 256) {
        out.push_back(short_header);
        out.push_back(static_cast<std::uint8_t>(payload.size()));
    } else if (payload.size() < 65536) {
        out.push_back(static_cast<std::uint8_t>(short_header + 1));
        put(out, static_cast<std::uint16_t>(payload.size()));
    } else {
        out.push_back(static_cast<std::uint8_t>(short_header + 2));
        put(out, static_cast<std::uint64_t>(payload.size()));
    }
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

Bytes compact_key(std::span<const std::uint8_t> key) {
    const layout_types::Any0_ v = layout_types::qel_value_from_pointer_no_copy(key.data());
    if (auto i = v.to_Int()) return compact_integer(i->to_i128());
    const std::uint8_t h = key[0];
    auto payload_after = [&](std::size_t header_size) { return key.subspan(header_size); };
    switch (h) {
    case 17: case 20: return compact_length_prefixed(h, payload_after(2));
    case 18: case 21: return compact_length_prefixed(static_cast<std::uint8_t>(h - 1), payload_after(3));
    case 19: case 22: return compact_length_prefixed(static_cast<std::uint8_t>(h - 2), payload_after(9));
    default: break;
    }
    if (auto array = v.narrow<layout_types::Array_>()) {
        Bytes elements;
        auto it = array->into_iter();
        while (auto e = it.next()) {
            auto b = e->to_bytes();
            elements.insert(elements.end(), b.begin(), b.end());
        }
        Bytes out;
        if (elements.size() < 256) {
            out.push_back(40);
            out.push_back(static_cast<std::uint8_t>(elements.size()));
        } else {
            out.push_back(41);
            put(out, static_cast<std::uint64_t>(elements.size()));
        }
        out.insert(out.end(), elements.begin(), elements.end());
        return out;
    }
    return Bytes(key.begin(), key.end());
}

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

std::uint64_t dict3_key_hash(std::span<const std::uint8_t> key) { return dict3_hash_bytes(compact_key(key)); }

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
