#pragma once
// Byte-level changes to memory described as values: an array of "MemWrite", "WriteConstant" and
// "CopyBufferContent" entities, decoded into owned commands and applied in array order.
//
// Only the application to a region whose bounds the caller hands over is built: every command is
// checked against those bounds before the first byte is written, so a wrong offset fails the
// call instead of writing past the region.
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

}  // namespace qel::fx::memory_operations
