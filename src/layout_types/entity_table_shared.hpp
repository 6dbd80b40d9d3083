#pragma once
// What an entity table's builder and its readers share (the table value itself, 110/16, is
// written and read elsewhere): the error type with its texts, the schema decoded into numbered
// columns, index selectors (parsed, printed, stored), the value kept per index in the table's
// directory, the key cell of a row, the construction of one index as a Dict3, and non-negative
// integer arguments.
//
// Columns: 0 is a row's local id, 1 its UID payload (absent for entities without identity),
// 2, 3, ... the schema's fields in descriptor order.
#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "layout_types/any0.hpp"
#include "layout_types/index_selector.hpp"

namespace qel::layout_types::entity_table {

struct EntityTableError {
    enum class Kind { SchemaInvalid, EntityInvalid, IndexInvalid, DuplicateUniqueValue, LayoutInvalid };
    Kind kind;
    std::string message;          // every kind but DuplicateUniqueValue
    std::string index_text;       // DuplicateUniqueValue
    std::uint64_t local_id = 0;   // DuplicateUniqueValue
    std::string display() const;

    static EntityTableError of(Kind k, std::string m) { return {k, std::move(m), {}, 0}; }
};

template <class T>
using EntityResult = std::expected<T, EntityTableError>;

struct EntityFieldSpec {
    std::string name;
    std::uint32_t column;
    Type_ type;
};

struct EntitySchemaPlan {
    std::vector<EntityFieldSpec> fields;
    EntityType_ entity_type;
    RefinedEntityType_ schema;
};

// One entity as the builder normalises it.
struct NormalizedEntityRow {
    std::vector<Any0_> fields;  // columns 2, 3, ...
    std::uint64_t local_id = 0;
    std::optional<std::array<std::uint8_t, 10>> uid_payload;
};

struct LocalIdentity {};
struct UidPayload {};
using IndexTarget = std::variant<IndexSelector, LocalIdentity, UidPayload>;

struct EntityIndexSpec {
    IndexSelector selector;
    std::vector<std::uint32_t> columns;
    bool non_unique = false;
};

struct BuiltIndex {
    IndexTarget target;
    std::vector<std::uint8_t> dict3;
    bool non_unique = false;
};

// A closed schema without snapshot-UID constraints whose fields are all required and unary.
EntityResult<EntitySchemaPlan> decode_schema(const RefinedEntityType_& schema);

// A String, or an array of Strings (one gives Single, more Combined; repeats are not refused).
EntityResult<IndexSelector> index_selector_from_qel(const Any0_& value);

// 'name', or (a, b); names are not escaped. Also the order in which index specs are kept.
std::string selector_repr(const IndexSelector& selector);
// Stable, ascending by the bytes of `selector_repr`.
void sort_index_specs(std::vector<EntityIndexSpec>& specs);

// The directory key of an index: a String, an array of Strings, or UInt8 0 / 1 for the built-in
// local identity and UID payload indexes.
Any0_ stored_selector_value(const IndexTarget& target);
// [UInt64 offset, "unique" or "non_unique"], on the calling thread's shelf.
Any0_ index_meta_value(std::uint64_t offset, bool non_unique);

namespace row_key {
// The key cell of a row for a column.
Any0_ cell(const NormalizedEntityRow& row, std::uint32_t column);
}  // namespace row_key

// One index as a Dict3 from key (as read from the first row that has it) to the row position
// (unique) or the ascending positions (non-unique). Rows without identity are left out of the
// UID-payload column unless `include_rows_without_uid`.
EntityResult<BuiltIndex> build_dict_index(const IndexTarget& target, bool non_unique,
                                          std::span<const std::uint32_t> columns,
                                          std::span<const NormalizedEntityRow> rows, bool include_rows_without_uid);

// Any integer layout holding a value in 0..2^64-1; `what` names the argument in the message.
EntityResult<std::uint64_t> parse_non_negative_u64(const Any0_& value, std::string_view what);

// ---- Collecting steps of the readers ----

// A stored posting array's row positions, each a UInt64.
EntityResult<std::vector<std::uint64_t>> posting_rows(const Array_& postings);
// The Dict3 bytes of the built indexes, one after another.
std::vector<std::uint8_t> index_section(std::span<const BuiltIndex> indexes);
// Each name of a stored selector as its field's column; a name without a field is a broken
// invariant (selectors were checked when the table was built).
std::vector<std::uint32_t> selector_columns(const IndexSelector& selector, std::span<const EntityFieldSpec> fields);
std::vector<IndexSelector> declared_selectors(std::span<const EntityIndexSpec> specs);
// The keys of an entity's fields that are Strings.
std::set<std::string> field_name_set(const Dict_& fields);

}  // namespace qel::layout_types::entity_table
