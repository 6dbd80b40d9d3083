#pragma once
// Field descriptors: how refined entity, error and effect types and field-typed dict types store
// their fields (one array of [arity as Int8, name as a string, declared type] per field) and how
// they print them.
//
// A field dict's key names the field and marks its arity by its last byte: "_" a multiary field
// whose value is an array ([T], arity 4) or a set ({T}, arity 3) holding exactly one type, "?" an
// optional field (arity 2), anything else a single field (arity 1).
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "layout_types/any0.hpp"
#include "various/memory/write.hpp"

namespace qel::layout_types {

struct FieldType {
    std::int8_t arity;
    std::string name;  // without the arity mark
    Type_ type;        // for a multiary field the element type
};

// One entry of a field dict, or the refusal text.
std::expected<FieldType, std::string> decode_field_type(const Any0_& key, const Any0_& value);
// Every entry of the dict in stored order; the first refusal ends it.
std::expected<std::vector<FieldType>, std::string> decode_field_types(const Dict_& fields);

// Appends the descriptor array of the fields at the cursor (short form below 256 payload bytes).
void write_field_descriptors(various::memory::BufferControl& bc, const std::vector<FieldType>& fields);

// The printed form shared by the refined types: `name` + "[" + parts + "]", the parts being the
// UID requirement (when given), one text per descriptor and "..." when open; one line while the
// parts joined by ", " take at most 80 bytes, else one part per line. `keep_uid_on_first_line`:
// entity types keep the UID text beside the name when other parts follow.
struct FieldListForm {
    std::string name;
    std::optional<std::string> uid_text;
    const std::uint8_t* descriptors;  // the descriptor array
    bool open;
    std::string_view class_name;  // names the class in the texts of broken invariants
    bool keep_uid_on_first_line;
};
std::pair<std::string, bool> print_field_list(const FieldListForm& form, std::size_t indent, bool force_multiline);

// The UID requirement's text: none for 1; values outside 1..`highest` are a broken invariant.
std::optional<std::string> uid_specification_text(std::uint8_t uid_specification, std::uint8_t highest);

}  // namespace qel::layout_types
