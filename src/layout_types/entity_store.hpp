#pragma once
// The entity store value (110/32): one entity table per entity type, as a dict from the type to
// its table, ordered by the type's token.
//
//   0  110 32 | 2 total size u48 | 8 the tables dict (Dict1 or Dict2 as written; a Dict3 is read too)
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "layout_types/any0.hpp"

namespace qel::layout_types::entity_store {

struct EntityStoreError {
    enum class Kind { TablesRejected, StoreLayoutRejected };
    Kind kind;
    std::string message;
    std::string display() const;
};

template <class T>
using StoreResult = std::expected<T, EntityStoreError>;

// Builds a store at the calling thread's shelf frontier; a refused argument writes nothing.
StoreResult<EntityStore_> from_qel_values(const Dict_& tables);
StoreResult<Dict_> tables(const EntityStore_& s);
StoreResult<std::optional<EntityTable_>> table(const EntityStore_& s, const EntityType_& entity_type);
StoreResult<std::vector<std::pair<EntityType_, EntityTable_>>> entries(const EntityStore_& s);
// The text form at `indent` spaces; always several lines.
std::pair<std::string, bool> pretty_print(const EntityStore_& s, std::size_t indent);

}  // namespace qel::layout_types::entity_store
