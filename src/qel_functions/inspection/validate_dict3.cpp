// The checks of a stored hashed dict, in the order in which each one makes the next safe: the
// header fields first (so every slot read stays inside the value), then the slots, the pairs they
// name, probing, tombstones and finally the pair region as a whole.
#include <fmt/format.h>

#include <string>
#include <vector>

#include <boost/unordered/unordered_flat_set.hpp>

#include "layout_types/dict3.hpp"
#include "layout_types/header_codes.hpp"
#include "layout_types/layout_handle.hpp"
#include "qel_functions/inspection/validate_layout.hpp"
#include "qel_functions/inspection/validation_support.hpp"
#include "various/memory/error_builder.hpp"

namespace qel::qel_functions::inspection {

using namespace layout_types;
using various::memory::build_error_without_uid;
using various::memory::DictMut_;

namespace {

Any0_ report(std::string_view kind, auto&& fill) { return Any0_::from(build_error_without_uid(kind, fill)); }
Any0_ report_what(std::string_view kind, const std::string& what) {
    return report(kind, [&](DictMut_ d) { return std::move(d).insert("what", what); });
}

enum class Slot { Empty, Tombstone, Occupied };

struct Layout {
    const std::uint8_t* p;
    std::uint64_t total;  // T
    std::uint8_t bits;    // b
    std::uint8_t width;   // w
    std::uint64_t slots;  // C
    std::uint64_t data;   // P

    Slot slot(std::uint64_t i, std::uint64_t& value) const {
        const std::uint8_t* s = p + 18 + i * width;
        bool rest_ff = true;
        for (std::uint8_t j = 1; j < width; ++j) rest_ff = rest_ff && s[j] == 0xFF;
        if (rest_ff && s[0] == 0xFF) return Slot::Empty;
        if (rest_ff && s[0] == 0xFE) return Slot::Tombstone;
        value = 0;
        std::memcpy(&value, s, width);
        return Slot::Occupied;
    }
    Slot slot(std::uint64_t i) const {
        std::uint64_t ignored;
        return slot(i, ignored);
    }
};

// The home slot of the key at `key` (inside the value, its nested sizes checked): none for a key
// without a compact form, which no lookup can find.
std::optional<std::uint64_t> home_of(const Layout& d, const std::uint8_t* key) {
    auto h = dict3_key_hash(qel_value_from_pointer_no_copy(key));
    if (!h) return std::nullopt;
    return *h & (d.slots - 1);
}

// Every pair in the region is referenced, no other bytes than well-formed filler stand there,
// and as many pairs stand there as slots name.
Any0_ validate_fields_complete_coverage(const Layout& d, const boost::unordered_flat_set<std::uint64_t>& referenced) {
    const std::uint64_t T = d.total, P = d.data;
    std::uint64_t pairs = 0;
    for (std::uint64_t x = P; x < T;) {
        const std::uint8_t* at = d.p + x;
        const std::uint64_t a = T - x;
        if (at[0] == 1) {
            ++x;
            continue;
        }
        if (at[0] == 2 || at[0] == 3) {
            const bool u8 = at[0] == 2;
            const char* type = u8 ? "SpaceU8" : "SpaceU64";
            const std::int32_t needed = u8 ? 2 : 9;
            if (a < static_cast<std::uint64_t>(needed))
                return report("SpaceBlockTruncated", [&](DictMut_ f) {
                    return std::move(f).insert("type_", type).insert("needed", needed).insert("available", a);
                });
            const std::uint64_t declared = u8 ? at[1] : read_le_u64(at + 1);
            if (declared < static_cast<std::uint64_t>(needed)) {
                if (u8)
                    return report("InvalidSpaceBlockSize", [&](DictMut_ f) {
                        return std::move(f).insert("type_", type).insert("declared", declared).insert("valid_range", "2-256");
                    });
                return report("InvalidSpaceBlockSize", [&](DictMut_ f) {
                    return std::move(f)
                        .insert("type_", type)
                        .insert("declared", declared)
                        .insert("minimum", std::int32_t{9})
                        .insert("what", "SpaceU64 must be at least 9 bytes (header + size field)");
                });
            }
            if (a < declared)
                return report("SpaceBlockTruncated", [&](DictMut_ f) {
                    return std::move(f).insert("type_", type).insert("declared", declared).insert("available", a);
                });
            for (std::uint64_t k = static_cast<std::uint64_t>(needed); k < declared; ++k)
                if (at[k] != 0)
                    return report("CorruptedSpaceBlock", [&](DictMut_ f) {
                        return std::move(f).insert("type_", type).insert(
                            "what", "padding bytes should be zero but found non-zero data");
                    });
            x += declared;
            continue;
        }
        const std::uint64_t offset = x - P;
        if (!referenced.contains(offset))
            return report("OrphanedKeyValuePair", [&](DictMut_ f) {
                return std::move(f).insert("offset", offset).insert("what", "key-value pair in fields not referenced by any lookup entry");
            });
        // A referenced pair: its bounds were checked with the slots.
        const std::uint64_t k = *declared_size(at, a);
        x += k + *declared_size(at + k, a - k);
        ++pairs;
    }
    if (pairs != referenced.size()) {
        const std::uint64_t expected = referenced.size();
        return report("FieldsLookupMismatch", [&](DictMut_ f) {
            return std::move(f)
                .insert("found_in_fields", pairs)
                .insert("expected_from_lookup", expected)
                .insert("what", "number of key-value pairs found doesn't match lookup list references");
        });
    }
    return nil_value();
}

Any0_ check(const Dict3_& handle) {
    const std::uint8_t* p = handle.ptr();
    if (p[0] != 0x52 || p[1] != 3)
        return report_what("InvalidHeaderCode", fmt::format("expected [0x52, 0x03], got [{}, {}]", hex_byte(p[0]), hex_byte(p[1])));
    const std::uint64_t T = read_le_u64(p + 2);
    if (T < 18) return report_what("InvalidSize", fmt::format("{} bytes is less than minimum header size of 18", T));
    const std::uint64_t n = read_le_u48(p + 10);
    const std::uint8_t b = p[16], w = p[17];
    if (b < 1 || b > kDict3MaxHashBits) return report_what("InvalidHashBits", fmt::format("{} (should be 1-30)", b));
    if (w < 1 || w > kDict3MaxSlotWidth) return report_what("InvalidPointerSize", fmt::format("{} (should be 1-8)", w));
    const std::uint64_t C = std::uint64_t{1} << b;
    if (n > C) return report_what("InvalidKeyCount", fmt::format("{} exceeds maximum slots {}", n, C));
    const std::uint64_t P = 18 + (std::uint64_t{w} << b);
    if (P > T)
        return report_what("StructureInconsistency", fmt::format("fields would start at byte {} but total size is only {}", P, T));
    const std::uint64_t accessor = handle.key_value_data_start_offset();
    if (accessor != P)
        return report_what("InternalInconsistency",
                           fmt::format("key_value_data_start_offset returns {} but should be {}", accessor, P));
    const Layout d{p, T, b, w, C, P};
    const std::uint64_t R = T - P;

    boost::unordered_flat_set<std::uint64_t> offsets;
    std::uint64_t occupied = 0;
    for (std::uint64_t i = 0; i < C; ++i) {
        std::uint64_t v = 0;
        if (d.slot(i, v) != Slot::Occupied) continue;
        if (v >= R)
            return report_what("InvalidOffset", fmt::format("in lookup slot {}: offset {} exceeds fields size {}", i, v, R));
        if (!offsets.insert(v).second) return report_what("DuplicateOffset", fmt::format("{} found in lookup list", v));
        ++occupied;
    }
    if (occupied != n)
        return report_what("KeyCountMismatch", fmt::format("found {} valid offsets but num_keys_present is {}", occupied, n));

    // Pair bounds. A key is also checked to be a value the hashing may walk: a lookup list may
    // name any byte of the region.
    for (std::uint64_t i = 0; i < C; ++i) {
        std::uint64_t v = 0;
        if (d.slot(i, v) != Slot::Occupied) continue;
        const std::uint64_t s = P + v;
        auto key = declared_size(p + s, T - s);
        if (!key)
            return report_what("ValueOutOfBounds",
                               fmt::format("at offset {}: no value starts there (byte {})", s, hex_byte(key.error())));
        const std::uint64_t value_start = *key >= T - s ? std::max<std::uint64_t>(T, s + std::min(*key, T)) : s + *key;
        if (*key >= T - s) return report_what("ValueOutOfBounds", fmt::format("at offset {} extends beyond dict boundary", value_start));
        auto value = declared_size(p + value_start, T - value_start);
        if (!value)
            return report_what("ValueSizeExceedsBounds", fmt::format("at offset {}: no value starts there (byte {})",
                                                                     value_start, hex_byte(value.error())));
        if (*value > T - value_start)
            return report_what("ValueSizeExceedsBounds",
                               fmt::format("at offset {} with size {} extends beyond dict boundary", value_start, *value));
        if (auto nested = checked_nested_sizes({p + s, static_cast<std::size_t>(*key)}); !nested)
            return report_what("ValueOutOfBounds", fmt::format("at offset {}: the key is no well-formed value: {}", s, nested.error()));
    }

    // Probe reachability: from its home, every key is reached before an empty slot.
    // Hash bits stop at 30, so a home fits 32 bits: the table is at most four bytes per slot byte.
    std::vector<std::uint32_t> homes(C, 0);
    for (std::uint64_t k = 0; k < C; ++k) {
        std::uint64_t v = 0;
        if (d.slot(k, v) != Slot::Occupied) continue;
        auto h = home_of(d, p + P + v);
        if (!h)
            return report_what("BrokenProbeChain",
                               fmt::format("key at slot {} has no compact form, so no lookup can reach it", k));
        homes[k] = static_cast<std::uint32_t>(*h);
        for (std::uint64_t q = *h; q != k; q = (q + 1) & (C - 1))
            if (d.slot(q) == Slot::Empty)
                return report_what("BrokenProbeChain",
                                   fmt::format("key at slot {} (hash {}) unreachable due to empty slot at {}", k, *h, q));
    }

    // Tombstones: each must lie on the probe path of some key after it, before an empty slot.
    for (std::uint64_t k = 0; k < C; ++k) {
        if (d.slot(k) != Slot::Tombstone) continue;
        bool needed = false;
        for (std::uint64_t q = (k + 1) & (C - 1); q != k && !needed; q = (q + 1) & (C - 1)) {
            const Slot s = d.slot(q);
            if (s == Slot::Empty) break;
            if (s == Slot::Tombstone) continue;
            // Walking from the key's home: is the tombstone passed before the key's own slot?
            for (std::uint64_t r = homes[q];; r = (r + 1) & (C - 1)) {
                if (r == k) {
                    needed = true;
                    break;
                }
                if (r == q) break;
            }
        }
        if (!needed) return report_what("UnnecessaryTombstone", fmt::format("at slot {}: no key requires it for probe chain", k));
    }

    return validate_fields_complete_coverage(d, offsets);
}

}  // namespace

Any0_ validate_dict3(const Dict3_& d) { return check(d); }

}  // namespace qel::qel_functions::inspection
