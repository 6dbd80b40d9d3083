#pragma once
// Graph1 values (header 56): a whole graph of entities, relations and plain values as a run of
// blocks inside one value, named by the BLAKE3 hash of its block region. Every reference between
// blocks is an offset relative to the referring block, so the value needs no relocation and can be
// copied, hashed and stored like any other.
//
// Layout: 56, u64 L (bytes after this field), the 32-byte hash, the blocks from offset 41, one
// zero byte. Each atom (a value, an entity, a relation, an embedded list) may be followed by its
// first edge list; further lists of its chain are reached through each list's next link.
//
// This file holds the block accessors, `GRef` (a view of one atom: the graph's address and the
// block's offset), the builder `GraphMut_` and the Graph1 value operations, and the two graph
// reference values (`GraphRef_`, header 101, and `GraphRef2_`, header 102).
#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include <boost/unordered/unordered_flat_map.hpp>

#include "layout_types/any0.hpp"

namespace qel::layout_types {

using Offset = std::uint64_t;
using TypeToken = std::array<std::uint8_t, 5>;

inline constexpr Offset kFirstBlock = 41;

// Block codes (the first byte of each block).
enum class GraphBlockHeaderCode : std::uint8_t {
    Terminator = 0,
    Space1byte = 1,
    SpaceU8 = 2,
    SpaceU64 = 3,
    UidEntityBlock = 33,
    EdgeListInt8LenU8Next = 100,
    EdgeListInt32LenU8Next = 101,
    EdgeListInt32LenU32Next = 102,
    LocalEntityBlock = 110,
    RelationBlock = 120,
    EmbeddedList32 = 126,
    EdgeListStop = 251,
};

inline bool is_value_block(std::uint8_t code) noexcept { return code >= 7 && code <= 97; }
inline bool is_edge_list_code(std::uint8_t code) noexcept { return code >= 100 && code <= 109; }
// Blocks that are no atom: free space, edge lists and the stop byte before appended lists.
inline bool is_filler_code(std::uint8_t code) noexcept {
    return (code >= 1 && code <= 3) || is_edge_list_code(code) || code == 251;
}

// The size of the block at the offset; a code outside the block table panics.
std::uint64_t block_size(const std::uint8_t* graph, Offset offset);

// The 64 lowercase hex digits of the graph's hash (bytes 9 to 40).
std::string graph_hash_hex(const std::uint8_t* graph);

// One edge-list slot: its status (1 outgoing, 2 incoming, 3 list member) and the atom it names.
struct EdgeSlot {
    std::uint8_t status;
    Offset target;
};

// A view of one atom of a Graph1 value. The graph must outlive it.
struct GRef {
    const std::uint8_t* graph;
    Offset offset;

    std::uint8_t code() const noexcept { return graph[offset]; }
    bool operator==(const GRef&) const = default;

    // The 41-byte reference that can leave the graph, on the calling thread's shelf.
    GraphRef_ to_GraphRef() const;
    // The atom as a value: a stored value in place, a local entity as its GraphRef_, a relation
    // as a RelationInstance_ of its ends' views, an embedded list as an array of its elements.
    Any0_ semantic_view() const;
    // The elements of an embedded list in list order; none for any other block.
    std::optional<std::vector<GRef>> to_list() const;
    // The short text of the atom and whether it spans lines.
    std::pair<std::string, bool> pretty_print_short(std::size_t depth, bool multi_line) const;
    // The debug text, naming the graph by its hash.
    std::string repr() const;

    // The relation atoms named by the atom's edge-list chain, in slot order: those it starts,
    // those it ends, or both.
    std::vector<GRef> out_rels_all() const;
    std::vector<GRef> in_rels_all() const;
    std::vector<GRef> in_and_out_rels_all() const;
    std::vector<GRef> out_rels(const TypeToken& relation_type) const;
    std::vector<GRef> in_rels(const TypeToken& relation_type) const;
    // The far end of the only outgoing (incoming) relation of that type; none for none or several.
    std::optional<GRef> out(const TypeToken& relation_type) const;
    std::optional<GRef> in_(const TypeToken& relation_type) const;

    // Of a relation block: its source and target atoms.
    GRef relation_source() const;
    GRef relation_target() const;
};

// Every used slot of the atom's chain, in order (removed slots skipped).
std::vector<EdgeSlot> edge_slots(const std::uint8_t* graph, Offset atom);
// The edge list that follows the block in its chain: behind an atom, the list standing right
// after it; of an edge list, its next link; of a space block, the answer for the block after it.
std::optional<Offset> next_edge_list(const std::uint8_t* graph, Offset block);
// The used slots of the atom's chain: the capacities of all lists but the last, then the
// leading used slots of the last (removed slots count).
std::uint64_t cumulative_associated_edge_list_length(const std::uint8_t* graph, Offset atom);
// The entity type of an entity block (110 or 33).
EntityType_ entity_block_type(const std::uint8_t* graph, Offset block);
// The debug text of one edge-list block (101 or 102), for block dumps.
std::string edge_list_block_repr(const std::uint8_t* graph, Offset list);

// Why bytes from outside are no sound Graph1 value, or none when every reader here may walk them:
// the length matches, the blocks tile the region up to the one terminator, every value block
// passes the nested value check, and every relation end, list element, edge-list entry and next
// link names the start of a block of the right kind.
std::optional<std::string> graph1_structure_refusal(ValueBytes bytes);
// The same walk without looking into the value blocks (graph1_parts.cpp): their regions, for the
// shared check of outside bytes to look into as it looks into any nested value.
std::expected<std::vector<std::pair<std::size_t, std::size_t>>, std::string> graph1_parts(ValueBytes bytes);
// Whether the offset is where an atom (a value, entity, relation or list block) starts. A
// reference from outside names its node by any offset; only an atom start is followed.
bool is_atom_start(const std::uint8_t* graph, Offset offset);

// What the builder knows of one field of one entity.
struct OutgoingFields {
    enum class Kind : std::uint8_t { Single, SetOfOne, SetOfMany } kind;
    Offset offset = 0;
};

// Writes one Graph1 value front to back. Atoms are only appended; an atom already written is
// found by one table look-up, never by scanning. The bytes are assembled in the builder's own
// buffer and copied onto the calling thread's shelf once, by `freeze`.
class GraphMut_ {
public:
    GraphMut_();

    // The atom standing for the value, written unless the builder holds it already; the error
    // text of a value that cannot be written (the caller then drops the builder).
    std::expected<Offset, std::string> write_to_alloc_duplicate_check(const Any0_& value);

    std::uint64_t get_next_local_id(const TypeToken& entity_type);
    std::optional<Offset> check_if_locally_named_entity_exists(const TypeToken& entity_type, std::string_view name) const;
    // Writes the value's encoding and a 2-slot edge list; the caller records the offset.
    void insert_value(ValueBytes value);
    // Records `index` (a relation or an embedded list) with status `kind` in the chain whose
    // first list is at `edge_list`, appending a larger continuation list when the chain is full.
    void append_index_to_edge_list(Offset edge_list, Offset index, std::uint8_t kind);

    // Writes the terminator.
    void write_terminator() { buf_.push_back(0); }
    // Fills in the length and the hash and copies the value onto the shelf.
    Graph1_ freeze() &&;

    Offset end() const noexcept { return buf_.size(); }
    std::span<const std::uint8_t> bytes() const noexcept { return buf_; }

private:
    Offset write_uid_entity(const std::uint8_t* type_token, const std::uint8_t* uid);
    Offset write_local_entity(const TypeToken& type, std::uint32_t local_id);
    Offset write_relation(Offset source, const TypeToken& type, Offset target);
    std::expected<Offset, std::string> write_relation_instance(const RelationInstance_& r);
    void write_edge_list(std::uint8_t slots);
    Offset first_edge_list_of(Offset atom) const;

    std::vector<std::uint8_t> buf_;
    boost::unordered_flat_map<std::string, Offset> uid_atoms_;
    boost::unordered_flat_map<std::string, Offset> value_atoms_;
    boost::unordered_flat_map<std::string, Offset> local_name_atoms_;
    boost::unordered_flat_map<std::string, std::uint64_t> next_local_ids_;
    boost::unordered_flat_map<std::string, OutgoingFields> outgoing_fields_;
    boost::unordered_flat_map<std::string, Offset> relation_atoms_;
};

// Builds a graph from entities and relation instances, each written once; the first value of
// another kind, or a failing insert, is the error text.
std::expected<Graph1_, std::string> new_graph1(std::span<const Any0_> values);
std::expected<Graph1_, std::string> new_graph1(const Any0_& value);

// The value block holding exactly this value (same encoding); none otherwise.
std::optional<GRef> find_atom(const Graph1_& graph, const Any0_& value);
// The first relation block of that type whose ends match the given source and target.
std::optional<GRef> find_relation(const Graph1_& graph, const Any0_& source, const RelationType_& relation_type,
                                  const Any0_& target);
// The text form at an indentation of `indent` two-space steps; always multi-line.
std::pair<std::string, bool> pretty_print(const Graph1_& graph, std::size_t indent, bool flag);

// Graph references.
GraphRef_ new_graph_ref(std::span<const std::uint8_t, 32> hash, Offset offset);
std::array<std::uint8_t, 32> graph_ref_hash(const GraphRef_& ref);
Offset graph_ref_offset(const GraphRef_& ref);
// The node reached over the one relation of that name ("_name": against its direction); none
// when the graph is not loaded, the name has no token, or no or several relations match.
std::optional<GraphRef_> field(const GraphRef_& ref, std::string_view name);
// The nodes reached over the relations of that name, in edge order; a single list node is
// opened into its elements. The failure text when the graph is not loaded or the name has no
// relation token.
std::expected<std::vector<GraphRef_>, std::string> fields(const GraphRef_& ref, std::string_view name);
std::pair<std::string, bool> pretty_print(const GraphRef_& ref, std::size_t indent, bool flag);

// A reference into a graph database: node index (48 bits), database UID, transaction, entity
// type and an additional value (Nil when none), on the calling thread's shelf.
GraphRef2_ new_graph_ref2(std::uint64_t entity_node_index, const std::array<std::uint8_t, 10>& db_uid, const TX_& tx,
                          const EntityType_& entity_type, const std::optional<Any0_>& additional);
std::array<std::uint8_t, 10> graph_ref2_db_uid(const GraphRef2_& ref);
EntityType_ graph_ref2_entity_type(const GraphRef2_& ref);
std::uint64_t graph_ref2_entity_node_index(const GraphRef2_& ref);
TX_ graph_ref2_tx(const GraphRef2_& ref);
// The additional value, read through the check for untrusted bytes; the refusal text otherwise.
std::expected<Any0_, std::string> graph_ref2_additional(const GraphRef2_& ref);
std::string repr(const GraphRef2_& ref);

}  // namespace qel::layout_types
