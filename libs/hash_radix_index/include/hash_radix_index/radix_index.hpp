#pragma once
// RadixIndex<V, K, B>: an immutable exact-match index over K-byte keys. The keys are stored
// sorted and packed, the values in a parallel array, and 2^B + 1 offsets split the keys into
// buckets by their first B bits (big-endian), so a lookup reads one bucket: a scan in order for
// up to 8 keys, a halving search above that. Built once from (key, value) pairs; a lookup takes
// no lock and allocates nothing.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

namespace qel::hash_radix_index {

template <class V, std::size_t K, unsigned B>
class RadixIndex {
    static_assert(K >= 2 && B >= 1 && B <= 16 && B <= 8 * K, "the bucket bits must lie inside the key");

public:
    using Key = std::array<std::uint8_t, K>;
    static constexpr std::size_t kBuckets = std::size_t{1} << B;
    static constexpr std::size_t kScanLimit = 8;  // buckets above this are searched by halving

    // The index of the pairs, in any order; none when two pairs share a key or when there are
    // 2^32 pairs or more (the offsets are 32-bit).
    template <class Pairs>
    static std::optional<RadixIndex> try_from_iter(Pairs&& pairs) {
        std::vector<std::pair<Key, V>> collected;
        for (auto&& p : pairs) collected.emplace_back(std::forward<decltype(p)>(p));
        if (collected.size() >= (std::uint64_t{1} << 32)) return std::nullopt;
        std::sort(collected.begin(), collected.end(),
                  [](const auto& a, const auto& b) { return a.first < b.first; });
        for (std::size_t i = 1; i < collected.size(); ++i)
            if (collected[i - 1].first == collected[i].first) return std::nullopt;

        RadixIndex index;
        index.offsets_.assign(kBuckets + 1, 0);
        for (const auto& p : collected) ++index.offsets_[bucket_of(p.first) + 1];
        for (std::size_t j = 1; j <= kBuckets; ++j) index.offsets_[j] += index.offsets_[j - 1];
        index.keys_.reserve(collected.size() * K);
        index.values_.reserve(collected.size());
        for (auto& p : collected) {
            index.keys_.insert(index.keys_.end(), p.first.begin(), p.first.end());
            index.values_.push_back(std::move(p.second));
        }
        return index;
    }

    // The value stored under the key, or nothing.
    const V* get(const Key& key) const {
        const std::size_t b = bucket_of(key);
        const std::size_t start = offsets_.at(b), end = offsets_.at(b + 1);
        if (end < start || end > values_.size()) throw std::out_of_range("radix index offsets out of range");
        const std::size_t m = end - start;
        if (m > kScanLimit) {
            std::size_t base = 0, size = m;
            while (size > 1) {
                const std::size_t half = size / 2, mid = base + half;
                if (compare(start + mid, key) <= 0) base = mid;
                size -= half;
            }
            return compare(start + base, key) == 0 ? &values_[start + base] : nullptr;
        }
        for (std::size_t i = start; i < end; ++i)
            if (compare(i, key) == 0) return &values_[i];
        return nullptr;
    }

    std::size_t size() const noexcept { return values_.size(); }
    const std::vector<std::uint32_t>& offsets() const noexcept { return offsets_; }
    Key key_at(std::size_t i) const {
        Key k;
        std::memcpy(k.data(), keys_.data() + i * K, K);
        return k;
    }
    const V& value_at(std::size_t i) const { return values_.at(i); }

    static std::size_t bucket_of(const Key& key) noexcept {
        std::uint32_t lead = 0;
        for (unsigned i = 0; i < (B + 7) / 8; ++i) lead = (lead << 8) | key[i];
        return lead >> ((B + 7) / 8 * 8 - B);
    }

private:
    RadixIndex() = default;

    // Stored key i against `key`, as byte strings (first byte most significant).
    int compare(std::size_t i, const Key& key) const noexcept { return std::memcmp(keys_.data() + i * K, key.data(), K); }

    std::vector<std::uint8_t> keys_;  // n keys of K bytes, ascending
    std::vector<V> values_;
    std::vector<std::uint32_t> offsets_;
};

}  // namespace qel::hash_radix_index
