#pragma once
// The multi-index table value (110/1): column names, rows and hash indexes laid out in the
// value's own bytes, so that a table is looked up in place, copied and compared as plain bytes.
//
//   0  110 1 | 2 total_size u48 | 8 row_data_offset u32 | 12 index directory (Dict3: selector ->
//   UInt64 block offset) | column_names (Array of Strings) | index blocks | rows (Array5 of Arrays)
//
// A unique block holds a probe table of row ids and every row's canonical key bytes; a
// non-unique block a probe table of posting-list offsets and the posting lists, whose first row
// stands for the key. Slots are found by linear probing from `standard_hash` of the key bytes,
// so the hash is part of the format. Every offset read from a block is tested against the block
// and the value before it is followed: a table may come from arbitrary bytes.
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "layout_types/any0.hpp"
#include "layout_types/index_selector.hpp"

namespace qel::layout_types {

enum class IndexKind { Unique, NonUnique };
std::string_view index_kind_text(IndexKind kind) noexcept;

struct IndexSpec {
    IndexSelector selector;
    IndexKind kind;
};

// The error of every table operation; `display` is the text users see.
struct MitError {
    enum class Kind { DuplicateUniqueValue, Invalid, InvalidLayout };
    Kind kind;
    std::string message;              // Invalid, InvalidLayout
    IndexSelector selector;           // DuplicateUniqueValue
    std::uint64_t existing_row = 0;   // DuplicateUniqueValue
    std::string display() const;

    static MitError invalid(std::string m) { return {Kind::Invalid, std::move(m), {}, 0}; }
    static MitError layout(std::string m) { return {Kind::InvalidLayout, std::move(m), {}, 0}; }
};

template <class T>
using MitResult = std::expected<T, MitError>;

// 'a' for Single (not escaped), the debug list ["a", "b"] for Combined.
std::string selector_display(const IndexSelector& selector);

// Input normalisation.
MitResult<std::string> mit_string_arg(const Any0_& value, std::string_view what);
MitResult<std::vector<std::string>> mit_columns_from_qel(const Array_& columns);
MitResult<IndexSelector> mit_index_selector_from_qel(const Any0_& value);
MitResult<IndexKind> mit_index_kind_from_qel(const Any0_& value);
MitResult<std::vector<IndexSpec>> mit_index_specs_from_qel(const Dict_& indexes);

// One cell read in place: element `position` of row `row_id`; none past the rows or the row.
std::optional<Any0_> extract_row_cell(const Array5_& rows, std::uint64_t row_id, std::uint32_t position);
// The row's key under the given column positions: the cell (one column) or an Array of the cells,
// compacted and encoded. None when a cell is missing; a key that cannot be compacted fails.
MitResult<std::optional<std::vector<std::uint8_t>>> canonical_key_bytes(const Array5_& rows, std::uint64_t row_id,
                                                                        std::span<const std::uint32_t> positions);
// The compacted lookup key for an index over n columns.
MitResult<Any0_> canonical_lookup_key(const Any0_& key, std::uint32_t n);

// Builds the table on the calling thread's shelf.
MitResult<MultiIndexTable_> mit_from_qel_values(const Array_& columns, const Dict_& indexes, const Array_& rows);
MitResult<MultiIndexTable_> mit_build(std::vector<std::string> columns, std::vector<IndexSpec> specs, const Array_& rows);

// Readers. They never read outside the value.
std::uint64_t mit_total_size(const MultiIndexTable_& t);
std::vector<std::string> mit_columns(const MultiIndexTable_& t);
std::uint64_t mit_row_count(const MultiIndexTable_& t);
std::uint64_t mit_index_count(const MultiIndexTable_& t);
std::vector<IndexSpec> mit_index_specs(const MultiIndexTable_& t);
// The selector's directory key: a String, or an Array of Strings.
Any0_ mit_directory_key(const IndexSelector& selector);
// Whether the directory holds the key with a value that is not an error value.
bool mit_has_index(const MultiIndexTable_& t, const IndexSelector& selector);
MitResult<std::uint64_t> mit_index_offset(const MultiIndexTable_& t, const IndexSelector& selector);
MitResult<std::vector<std::uint64_t>> mit_matching_row_ids_by_index(const MultiIndexTable_& t,
                                                                     const IndexSelector& selector, const Any0_& key);
// The first matching row id; a unique index is probed without building a list.
MitResult<std::optional<std::uint64_t>> mit_row_id_by(const MultiIndexTable_& t, const IndexSelector& selector,
                                                      const Any0_& key);
// The byte range [begin, end) of row r's key inside a unique block of size u.
MitResult<std::pair<std::uint64_t, std::uint64_t>> unique_key_data_range(const std::uint8_t* block, std::uint64_t u,
                                                                         std::uint64_t slots, std::uint64_t w,
                                                                         std::uint64_t entries, std::uint64_t g,
                                                                         std::uint64_t r);

std::optional<std::vector<Any0_>> mit_row_values(const MultiIndexTable_& t, std::uint64_t row_id);
std::optional<Dict_> mit_row_dict(const MultiIndexTable_& t, std::uint64_t row_id);
std::vector<Dict_> mit_all_row_dicts(const MultiIndexTable_& t);
MitResult<std::vector<Dict_>> mit_row_dicts_by(const MultiIndexTable_& t, const IndexSelector& selector,
                                               const Any0_& key);

// The text form at an indentation of `indent` spaces; always several lines.
std::pair<std::string, bool> mit_pretty_print(const MultiIndexTable_& t, std::size_t indent);
std::string py_string_lit(std::string_view text);
std::string selector_literal(const IndexSelector& selector);
std::string indent_block(std::string_view prefix, std::string_view text);

// What readers trust of a table from outside: the fixed header, a row_data_offset inside the
// value, a Dict3 at 12 and an Array right after it, both ending before the blocks, and an Array5
// filling the rest. The ends of these three values, or the refusal text; the shared check of
// outside bytes then looks into each of them as into any nested value.
struct MitParts {
    std::size_t directory_end;  // the Dict3 starts at 12
    std::size_t columns_end;    // column_names starts at directory_end
    std::size_t rows_begin;     // the Array5 runs to the end of the value
};
std::expected<MitParts, std::string> mit_parts(ValueBytes bytes);

}  // namespace qel::layout_types
