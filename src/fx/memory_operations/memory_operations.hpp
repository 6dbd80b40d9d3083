#pragma once
// Byte-level changes to memory described as values: an array of "MemWrite", "WriteConstant" and
// "CopyBufferContent" entities, decoded into owned commands and applied in array order.
//
// Every command is checked against the bounds of the memory it touches before the first byte is
// written, so a wrong offset fails the call instead of writing past a region. The forms that take
// a bare address accept it only inside a writable mapping of the memory store (for writes) or
// readable memory of the process (for reads), and refuse anything else with `AddressRangeRefused`.
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "layout_types/any0.hpp"

namespace qel::fx::memory_operations {

struct MemWrite {
    std::uint64_t offset;
    std::vector<std::uint8_t> data;  // copied out of the patch value: commands outlive it
};
struct WriteConstant {
    std::uint64_t offset;
    std::uint64_t length;
    std::uint8_t val;
};
struct CopyBufferContent {
    std::uint64_t offset_trg;
    std::uint64_t offset_src;
    std::uint64_t length;
};
using ResolvedPatch = std::variant<MemWrite, WriteConstant, CopyBufferContent>;

// Why decoding stopped, at the 0-based position `index` of the failing element.
struct PatchDecodeError {
    enum class Kind { NotAnEntity, UnknownPatchType, BadField };
    Kind kind;
    std::uint64_t index;
    std::string field;     // BadField only
    std::string expected;  // BadField only: "UInt64", "UInt8" or "Bytes"
    std::string text() const;
};

// A byte range, end exclusive.
struct ByteRange {
    std::uint64_t start;
    std::uint64_t end;
};

// The range a command writes, or none when start + length does not fit 64 bits.
std::optional<ByteRange> target_range(const ResolvedPatch& patch) noexcept;

// The commands of a patch array (any array form), in order; the first bad element stops it.
std::expected<std::vector<ResolvedPatch>, PatchDecodeError> resolve_patches_owned(const layout_types::Array_& patches);

// Applies the patch array to `region` (offsets count from its first byte), in array order.
// - A decoding failure is the error value "InvalidEntityType" with "what" the decoder's text;
//   nothing is written.
// - A command that reads or writes outside the region stops the call (a panic naming the command
//   and the byte it would reach); nothing is written.
// - With `generate_undo`, the undo array is built before any write: one unidentified "MemWrite"
//   per command, last command first, holding the bytes its target range held. Applying it in
//   order at the same place restores every byte the patches changed.
// Returns the undo array when asked for, else nothing.
std::expected<std::optional<layout_types::Array_>, layout_types::ErrorWithoutUID_> unsafe_apply_mem_patches(
    std::span<std::uint8_t> region, bool generate_undo, const layout_types::Array_& patches);

// The commands applied in order to `region`; every range must lie inside it (checked, panics).
void apply_commands(std::span<std::uint8_t> region, std::span<const ResolvedPatch> commands);

// Raw memory at [start, end) that the process may not read or write as asked.
struct AddressRangeRefused {
    std::uint64_t start;
    std::uint64_t end;
    bool write;
    // "address range 0x<start>..0x<end> is not readable memory of this process" (or "writable").
    std::string text() const;
};

using RawPatchError = std::variant<layout_types::ErrorWithoutUID_, AddressRangeRefused>;

// The patch array applied at a bare address (offsets count from it). The array is decoded whole
// first ("InvalidEntityType" as above); then the bytes from the address to the furthest byte any
// command reads or writes must lie in one writable mapping of the memory store, else nothing is
// written and the range is refused. The region is held while the commands run.
std::expected<std::optional<layout_types::Array_>, RawPatchError> unsafe_apply_mem_patches(
    std::uint64_t address, bool generate_undo, const layout_types::Array_& patches);

// `data` written at a bare address inside one writable mapping of the memory store. With
// `generate_undo`, the bytes it replaced as the unidentified entity "UnsafeWriteToMemoryAddress"
// with "address" (UInt64) and "data" (Bytes); writing that record back restores them.
std::expected<std::optional<layout_types::Any0_>, AddressRangeRefused> usafe_write_bytes_to_memory_address(
    std::uint64_t address, bool generate_undo, layout_types::ValueBytes data);

// A copy of `size` bytes at a bare address as a Bytes value, when all of them are readable
// memory of this process (a failed read is refused, never a fault).
std::expected<layout_types::Bytes_, AddressRangeRefused> read_from_memory_address(std::uint64_t address,
                                                                                  std::uint64_t size);

}  // namespace qel::fx::memory_operations
