#pragma once
// Values that name something of the process by a platonic UID, twelve bytes held inline: the
// reified signal (65/1) and the database handles (81 and a sub-code: 4 DictDatabase,
// 10 RODezivDatabase, 32 ArrayDatabase, 48 TabularDatabase, 64 GraphDatabase).
#include <array>
#include <cstdint>
#include <expected>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "layout_types/any0.hpp"

namespace qel::layout_types {

// The one UID reader of these values: an optional "🍃-", then exactly 20 hex digits (either
// case). Anything else is refused with "InvalidUID: " and the whole text as given.
std::expected<std::array<std::uint8_t, 10>, std::string> read_handle_uid(std::string_view text);

// The twelve-byte value of `layout` (SignalReified or a twelve-byte database handle) from a UID
// text; the reader's refusal otherwise.
std::expected<Any0_, std::string> uid_handle_from_text(Any0Variant layout, std::string_view text);

// Whether `layout` is one of the twelve-byte values above.
bool is_uid_handle_layout(Any0Variant layout) noexcept;

// The text forms: "Signal('🍃-…')", "GraphDatabase('🍃-…')", "TabularDatabase('🍃-…')",
// "RODezivDatabase('🍃-…')", with the ten UID bytes in lowercase hex.
std::string uid_handle_text_form(const Any0_& value);

// "TX('💳-…')": a transaction identifier's twelve bytes in lowercase hex, in byte order.
std::string tx_text_form(const std::uint8_t* twelve_bytes);
// "RODezivDatabaseState('🍃-…', TX('💳-…'))".
std::string database_state_text_form(const RODezivDatabaseState_& state);

// The entity UID that stands for a graph database in entity data: header 33, the token of the
// entity type "GraphDatabase" from the type store, the handle's ten UID bytes; the type store's
// refusal text when it has no token.
std::expected<EntityUid_, std::string> graph_database_to_entity(const GraphDatabase_& db);

// A process-wide cell that is set once with a dictionary-database handle. The first handle
// stored wins; a later attempt leaves the cell unchanged and hands its handle back. Concurrent
// first uses wait for the one that fills the cell.
class DictDatabaseCell {
public:
    // The handle the cell holds after the call: `make` runs only while the cell is empty, under
    // the cell's lock, so concurrent first callers wait for one initialiser.
    template <class Make>
    DictDatabase_ get_or_init(Make&& make) {
        std::lock_guard lock(mutex_);
        if (!value_) value_ = make();
        return *value_;
    }
    // Stores `db` when the cell is empty; otherwise the cell keeps its handle and `db` is given
    // back as the error.
    std::expected<void, DictDatabase_> try_insert(const DictDatabase_& db);
    std::optional<DictDatabase_> get() const;

private:
    mutable std::mutex mutex_;
    std::optional<DictDatabase_> value_;
};

// The three cells: the type store's entity-type and relation-type caches and the hash store's
// local cache.
DictDatabaseCell& entity_type_cache_database();
DictDatabaseCell& relation_type_cache_database();
DictDatabaseCell& hash_store_local_cache_database();

}  // namespace qel::layout_types
