#pragma once
// The entity table value (110/16): every entity of one type, with the schema they satisfy, one
// row per entity and hash indexes by local id, by UID payload and by declared field selectors,
// all read in place.
//
//   0  110 16 | 2 total size u48 | 8 row_data_offset u32 | 12 index directory (Dict3: directory
//   key -> [UInt64 section offset, kind]) | schema (66/1) | UInt64 next_local_id | index sections
//   (one Dict3 each) | row data (Array5 of row Arrays: local id, UID payload or Nil, fields...)
//
// Readers take bytes that may come from outside: beyond the checks they make they rely on the
// shared check of outside bytes (see `entity_table_parts`) and never read past the value.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "layout_types/entity_table_shared.hpp"

namespace qel::layout_types::entity_table {

using UidPayload10 = std::array<std::uint8_t, 10>;

// Builds a table at the calling thread's shelf frontier. A failed build leaves the frontier where
// it was; a finished one is written there in one piece, with nothing of the build before it.
EntityResult<EntityTable_> from_qel_values(const RefinedEntityType_& schema, const Dict_& indexes,
                                           const Any0_& next_local_id, const Dict_& entities);

// ---- Readers ----
EntityResult<std::uint64_t> row_data_offset(const EntityTable_& t);
EntityResult<RefinedEntityType_> schema(const EntityTable_& t);
EntityResult<std::uint64_t> next_local_id(const EntityTable_& t);
// 0 when the header check fails.
std::uint64_t entity_count(const EntityTable_& t);
EntityResult<Array_> row(const EntityTable_& t, std::uint64_t position);
EntityResult<std::uint64_t> local_id_at(const EntityTable_& t, std::uint64_t position);
EntityResult<std::optional<UidPayload10>> uid_payload_at(const EntityTable_& t, std::uint64_t position);
EntityResult<Dict_> fields_at(const EntityTable_& t, std::uint64_t position);
// The row's identity: its EntityUid, or an EntityLocalName whose name is the local id.
EntityResult<Any0_> identity_at(const EntityTable_& t, std::uint64_t position);
// The row's entity: EntityUidFields with the payload's UID, or EntityLocalNameFields named by
// the local id.
EntityResult<Any0_> extracted_entity_at(const EntityTable_& t, std::uint64_t position);
EntityResult<Array_> identities(const EntityTable_& t);
// Row positions under a directory key (UInt8 0, UInt8 1, a field name or an Array of names).
EntityResult<std::vector<std::uint64_t>> lookup_physical(const EntityTable_& t, const Any0_& index_key,
                                                         const Any0_& key);
EntityResult<std::optional<Any0_>> get_local(const EntityTable_& t, std::uint64_t local_id);
EntityResult<std::optional<Any0_>> identity_local(const EntityTable_& t, std::uint64_t local_id);
EntityResult<std::optional<Any0_>> get_identified_entity(const EntityTable_& t, const EntityUid_& uid);
EntityResult<std::optional<Any0_>> identity_identified_entity(const EntityTable_& t, const EntityUid_& uid);
EntityResult<std::vector<Any0_>> entities_by(const EntityTable_& t, const IndexSelector& selector, const Any0_& key);
// The declared indexes only, sorted by selector text.
EntityResult<std::vector<EntityIndexSpec>> declared_indexes(const EntityTable_& t);
// The text form at `indent` spaces, and whether it spans lines.
std::pair<std::string, bool> pretty_print(const EntityTable_& t, std::size_t indent);

// What readers trust of a table from outside: the fixed header, the directory Dict3, the schema
// and the UInt64 after it, and the sections and row data each where the header puts them. The
// byte ranges [begin, end) of the values the shared check then looks into, or the refusal.
std::expected<std::vector<std::pair<std::size_t, std::size_t>>, std::string> entity_table_parts(ValueBytes bytes);

}  // namespace qel::layout_types::entity_table
