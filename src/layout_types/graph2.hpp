#pragma once
// The second graph layout (header 83/2): a value header, then compact blocks up to a stop byte.
// Relation-list blocks choose the widths of their relation types and offsets per block, so every
// reader here decodes widths from the block's own bytes and checks each read against the value's
// end: a graph from outside may carry any block bytes at all.
#include <cstdint>
#include <optional>
#include <string_view>

#include "layout_types/any0.hpp"

namespace qel::layout_types {

// Where the value header keeps its two u48 fields.
inline constexpr std::size_t kGraph2TotalSizeAt = 34;
inline constexpr std::size_t kGraph2FirstBlockAt = 40;

enum class Graph2BlockKind {
    Space,               // 1, 2, 3
    Entity,              // 33, 35
    InRels,              // 240, 242, 244
    OutRels,             // 241, 243, 245
    NextExtensionGroup,  // 246, 247, 248
    Reference,           // 249, 250, 251
    ExtensionGroup,      // 252
    Value,               // any other byte but 0
};

// The width of a relation-list block's relation types.
enum class RelTypeEncoding : std::uint8_t { UInt8 = 0, UInt16 = 1, UInt32 = 2 };
std::string_view to_string(RelTypeEncoding e) noexcept;

// The offset encodings of relation lists: 0..5 unsigned of 1..6 bytes, 6..11 signed.
enum class RelListOffsetEncoding : std::uint8_t {
    UInt8, UInt16, UInt24, UInt32, UInt40, UInt48,
    Int8, Int16, Int24, Int32, Int40, Int48,
};
std::string_view to_string(RelListOffsetEncoding e) noexcept;
inline std::size_t offset_width(RelListOffsetEncoding e) noexcept { return static_cast<std::size_t>(e) % 6 + 1; }
inline bool is_signed(RelListOffsetEncoding e) noexcept { return static_cast<std::size_t>(e) >= 6; }

// A relation list's encoding byte: the inline count (absent when the count follows as an integer
// value) and the offset encoding. A byte of 96 or more panics "Invalid offset encoding bits".
struct DecodedRelListEncoding {
    std::optional<std::uint8_t> inline_count;
    RelListOffsetEncoding offset_encoding;
};
DecodedRelListEncoding decode_from_byte(std::uint8_t byte);

// One block of a Graph2 value: the value's bytes and the block's offset from its first byte.
class Graph2Block {
public:
    Graph2BlockKind kind() const noexcept { return kind_; }
    std::size_t offset() const noexcept { return offset_; }
    // The block's size in bytes; a malformed block panics with its reason.
    std::uint64_t size() const;
    // The block as an entity without identity with fields, on the calling thread's shelf.
    Any0_ to_entity() const;

private:
    friend Graph2Block to_graph2_block(ValueBytes graph, std::size_t offset);
    Graph2Block(Graph2BlockKind kind, ValueBytes graph, std::size_t offset) : kind_(kind), graph_(graph), offset_(offset) {}

    struct RelList;
    RelList rel_list(bool for_inspection) const;
    const std::uint8_t* at(std::size_t relative, std::size_t count) const;

    Graph2BlockKind kind_;
    ValueBytes graph_;
    std::size_t offset_;
};

// The block at `offset` of the value whose bytes are `graph`. The stop byte 0 is no block.
Graph2Block to_graph2_block(ValueBytes graph, std::size_t offset);

}  // namespace qel::layout_types
