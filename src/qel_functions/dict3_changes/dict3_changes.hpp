#pragma once
// Changes to a stored hashed dict (Dict3) planned without touching it: where a key stands, and
// the ordered memory patches ("MemWrite", "WriteConstant") plus the growth that set a key, remove
// keys or carry out a batch of changes. The dictionary databases plan outside their write lock
// and apply the patches to their mapped region under it, so a plan must be byte-exact and must
// never change the dictionary it reads.
//
// A planner result is a two-element array: the patch entities in the order they are applied, and
// the UInt64 number of bytes the dictionary grows by (0 when it stays or shrinks).
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <vector>

#include "layout_types/any0.hpp"

namespace qel::qel_functions::dict3_changes {

using layout_types::Any0_;
using layout_types::Array_;
using layout_types::Dict3_;
using layout_types::ErrorWithoutUID_;
using layout_types::ValueBytes;

// The header fields of a stored Dict3, checked so that nothing is read past its total size: a
// total size under 18 bytes, more than 30 hash bits, a slot wider than 8 bytes or a lookup list
// that does not fit stop the call with a panic naming the fault. A slot width of 0 is allowed
// (a dict in which no key can be found).
struct Dict3Fields {
    const std::uint8_t* p = nullptr;
    std::uint64_t total = 0;  // T, offset 2
    std::uint64_t keys = 0;   // n, offset 10
    unsigned bits = 0;        // b, offset 16
    unsigned width = 0;       // w, offset 17
    std::uint64_t slots = 0;  // C = 2^b
    std::uint64_t pairs = 0;  // P = 18 + w·C, where the pair region starts

    static Dict3Fields of(const std::uint8_t* p);
    static Dict3Fields of(const Dict3_& d);

    std::uint64_t slot_offset(std::uint64_t i) const noexcept { return 18 + width * i; }
    std::uint64_t slot_value(std::uint64_t i) const noexcept;
    bool slot_is_empty(std::uint64_t i) const noexcept;
    bool slot_is_tombstone(std::uint64_t i) const noexcept;
    // Whether a pair offset R can be written to a slot: below the empty and tombstone markers.
    bool offset_fits_slot(std::uint64_t offset) const noexcept;
    // The size of the key and value encodings at `pair_offset` (checked against T).
    std::uint64_t pair_size(std::uint64_t pair_offset) const;
};

// Where a key stands: the slot's offset and the stored key's offset, both from the first byte.
struct KeyPlace {
    std::uint64_t slot_offset;
    std::uint64_t pair_offset;
};

// The home slot of a key: the hash of its compacted encoding, low b bits. A Dict2 or Set2 key
// stops with "not yet implemented".
std::uint64_t home_slot(const Any0_& key, std::uint64_t slots);

// The lookup: the key compacted and hashed, then linear probing from its home slot past
// tombstones, up to an empty slot or C probes. A stored key matches by `lookup_key_equal` with
// the key as passed, or, for a stored Array1/Array2, by its compacted bytes. A slot pointing
// outside the pair region panics.
std::optional<KeyPlace> locate_key(const Dict3Fields& d, const Any0_& key);

// The operation's answer: an Array1 of two UInt64 offsets (slot, pair), or the error value
// "KeyNotFound" whose "key" is the key as passed.
Any0_ dict3_locate_key(const Dict3_& d, const Any0_& key);
ErrorWithoutUID_ key_not_found(const Any0_& key);

// ---- patches ------------------------------------------------------------------------------

// The length form of a patch's "data": the form that fits (short, medium, long), or only short
// and long (the whole-pair and whole-dictionary writes of the insert planner).
enum class DataForm { Fitting, ShortOrLong };

Any0_ mem_write(std::uint64_t offset, ValueBytes data, DataForm form = DataForm::Fitting);
Any0_ write_constant_zero(std::uint64_t offset, std::uint64_t length);

// A filler of n bytes: nothing, the byte 1, 2 n and zeros, or 3, n as u64 and zeros.
std::vector<std::uint8_t> space_block(std::uint64_t n);
void append_space_block(std::vector<std::uint8_t>& out, std::uint64_t n);
std::vector<std::uint8_t> le_bytes(std::uint64_t v, unsigned width);

struct Dict3Plan {
    std::vector<Any0_> patches;
    std::uint64_t growth = 0;
};

Array_ planner_result(const Dict3Plan& plan);
// A planner result read back; anything else is an internal error.
Dict3Plan unpack_planner_result(const Array_& result);

// ---- planners -----------------------------------------------------------------------------

// Sets one key: overwrite the pair in place, append it and repoint its slot, insert it through
// the in-place insert planner, or rebuild the dictionary with twice the slots.
Dict3Plan plan_insert_or_update(const Dict3_& d, const Any0_& key, const Any0_& value);

// The absent-key rebuild: every stored pair in stored order, then the new one, at least b + 1
// hash bits and slots wide enough for the pair region. The builder refuses more than 30 hash
// bits (a panic).
Dict3Plan plan_rebuild_with_new_pair(const Dict3Fields& d, const Any0_& key, const Any0_& value);

// Removes keys by backward-shift deletion; "KeyNotFound" for the first absent key, before any
// patch. A key named twice (or two keys that find the same pair) is removed once.
std::expected<Dict3Plan, ErrorWithoutUID_> plan_removals(const Dict3_& d, std::span<const Any0_> keys);

// A list of "RemoveKey", "UpdateExistingKeyVal" and "Insert" entities as one plan.
std::expected<Dict3Plan, ErrorWithoutUID_> plan_minimal_changes(const Dict3_& d, const Array_& changes);

// The changes that carry out the requested inserts, removals and updates, one entity per key
// that changes (an array), or the first error value.
Any0_ compute_minimal_changes(const Dict3_& d, const layout_types::Dict_& insert, const Array_& remove,
                              const layout_types::Dict_& update);

}  // namespace qel::qel_functions::dict3_changes
