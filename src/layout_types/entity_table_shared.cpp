#include "layout_types/entity_table_shared.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "kit/panic.hpp"
#include "layout_types/container_walkers.hpp"
#include "layout_types/element_adapters.hpp"
#include "layout_types/inline_number.hpp"
#include "qel_functions/collections/compact.hpp"
#include "union_types/type_string.hpp"
#include "various/memory/builders.hpp"
#include "various/memory/dict3_builder.hpp"

namespace qel::layout_types::entity_table {

namespace mem = various::memory;

namespace {

using K = EntityTableError::Kind;

EntityTableError schema_error(std::string m) { return EntityTableError::of(K::SchemaInvalid, std::move(m)); }

Any0_ string_value(std::string_view text) { return to_any0(union_types::to_String(std::string(text))); }

Any0_ uint8_value(std::uint8_t v) { return inline_number<std::uint8_t>(79, v); }
Any0_ uint32_value(std::uint32_t v) { return inline_number<std::uint32_t>(13, v); }

std::optional<std::string> string_text(const Any0_& v) {
    if (auto s = v.narrow<String_>()) return std::string(s->as_str());
    return std::nullopt;
}

}  // namespace

std::string EntityTableError::display() const {
    switch (kind) {
    case K::SchemaInvalid: return "Invalid EntityTable schema: " + message;
    case K::EntityInvalid: return "Invalid EntityTable entity: " + message;
    case K::IndexInvalid: return "Invalid EntityTable index: " + message;
    case K::DuplicateUniqueValue:
        return fmt::format("Duplicate value for unique index {}; existing local id: {}", index_text, local_id);
    case K::LayoutInvalid: return "Invalid EntityTable layout: " + message;
    }
    panic("internal error: entered unreachable code");
}

EntityResult<EntitySchemaPlan> decode_schema(const RefinedEntityType_& schema) {
    const std::uint8_t* p = schema.ptr();
    if (p[7] == 1) return std::unexpected(schema_error("version 1 requires a closed entity schema"));
    const std::uint8_t uid_specification = p[8];
    if (uid_specification < 1 || uid_specification > 7)
        panic(fmt::format("💥 Invalid uid_specification flag value: {}", uid_specification));
    if (uid_specification == 4 || uid_specification == 5)
        return std::unexpected(schema_error("snapshot UID constraints are not supported"));
    auto descriptors = qel_value_from_pointer_no_copy(p + 9).narrow<Array_>();
    if (!descriptors) panic("the field descriptors of a refined entity type are not an Array");
    std::vector<EntityFieldSpec> fields;
    auto it = descriptors->into_iter();
    for (std::uint64_t k = 0; auto d = it.next(); ++k) {
        auto descriptor = d->narrow<Array_>();
        if (!descriptor) return std::unexpected(schema_error("field descriptor is not an Array"));
        std::vector<Any0_> parts;
        auto e = descriptor->into_iter();
        while (auto part = e.next()) parts.push_back(*part);
        if (parts.size() != 3) return std::unexpected(schema_error("field descriptor must have three elements"));
        auto arity = parts[0].as<Int8_>();
        if (!arity) return std::unexpected(schema_error("field arity is not Int8"));
        if (arity->bytes[1] != 1)
            return std::unexpected(schema_error(fmt::format(
                "field {} is optional or multiary; version 1 supports required unary fields only", parts[1].repr())));
        auto name = string_text(parts[1]);
        if (!name) return std::unexpected(schema_error("field name is not a String"));
        if (std::any_of(fields.begin(), fields.end(), [&](const EntityFieldSpec& f) { return f.name == *name; }))
            return std::unexpected(schema_error(fmt::format("duplicate field '{}'", *name)));
        auto type = parts[2].to_Type();
        if (!type) return std::unexpected(schema_error(fmt::format("constraint for '{}' is not a Type", *name)));
        if (k + 2 > 0xFFFFFFFFull) return std::unexpected(schema_error("too many fields"));
        fields.push_back({std::move(*name), static_cast<std::uint32_t>(k + 2), *type});
    }
    return EntitySchemaPlan{std::move(fields), schema.entity_type(), schema};
}

EntityResult<IndexSelector> index_selector_from_qel(const Any0_& value) {
    if (auto text = string_text(value)) return IndexSelector::single(std::move(*text));
    if (auto array = value.narrow<Array_>()) {
        auto names = entity_index_selector_fields(array->into_iter());
        if (!names) return std::unexpected(EntityTableError::of(K::IndexInvalid, names.error()));
        if (names->empty())
            return std::unexpected(EntityTableError::of(K::IndexInvalid, "selector must contain at least one field"));
        if (names->size() == 1) return IndexSelector::single(std::move((*names)[0]));
        return IndexSelector::combined(std::move(*names));
    }
    return std::unexpected(
        EntityTableError::of(K::IndexInvalid, "selector must be a String or Array[String], got " + value.repr()));
}

std::string selector_repr(const IndexSelector& selector) {
    if (selector.is_single()) return "'" + selector.names.at(0) + "'";
    std::string out = "(";
    for (std::size_t i = 0; i < selector.names.size(); ++i) {
        if (i) out += ", ";
        out += selector.names[i];
    }
    return out + ")";
}

void sort_index_specs(std::vector<EntityIndexSpec>& specs) {
    std::stable_sort(specs.begin(), specs.end(), [](const EntityIndexSpec& a, const EntityIndexSpec& b) {
        return selector_repr(a.selector) < selector_repr(b.selector);
    });
}

Any0_ stored_selector_value(const IndexTarget& target) {
    if (std::holds_alternative<LocalIdentity>(target)) return uint8_value(0);
    if (std::holds_alternative<UidPayload>(target)) return uint8_value(1);
    const IndexSelector& s = std::get<IndexSelector>(target);
    if (s.is_single()) return string_value(s.names.at(0));
    std::vector<Any0_> names;
    for (const std::string& n : s.names) names.push_back(string_value(n));
    return to_any0(mem::array_from_iter(names));
}

Any0_ index_meta_value(std::uint64_t offset, bool non_unique) {
    const Any0_ parts[] = {uint64_value(offset), string_value(non_unique ? "non_unique" : "unique")};
    return to_any0(mem::array_from_iter(parts));
}

Any0_ row_key::cell(const NormalizedEntityRow& row, std::uint32_t column) {
    if (column == 0) return row.local_id <= 0xFFFFFFFFull ? uint32_value(static_cast<std::uint32_t>(row.local_id))
                                                          : uint64_value(row.local_id);
    if (column == 1) {
        if (!row.uid_payload) return inline_number<std::uint8_t>(7, 0);
        return Any0_::from(*BytesShort_::new_(ValueBytes(row.uid_payload->data(), 10)));
    }
    if (column - 2 >= row.fields.size()) panic(fmt::format("entity row has no column {}", column));
    return row.fields[column - 2];
}

namespace {

std::string index_text(const IndexTarget& target) {
    if (std::holds_alternative<LocalIdentity>(target)) return "local identity";
    if (std::holds_alternative<UidPayload>(target)) return "UID payload";
    return selector_repr(std::get<IndexSelector>(target));
}

}  // namespace

EntityResult<BuiltIndex> build_dict_index(const IndexTarget& target, bool non_unique,
                                          std::span<const std::uint32_t> columns,
                                          std::span<const NormalizedEntityRow> rows, bool include_rows_without_uid) {
    struct Group {
        std::vector<std::uint64_t> positions;
        std::uint64_t first_local_id;
        Any0_ key;
    };
    std::vector<Group> groups;
    std::unordered_map<std::string, std::size_t> by_key;
    const bool uid_column_only = columns.size() == 1 && columns[0] == 1;
    for (std::uint64_t p = 0; p < rows.size(); ++p) {
        const NormalizedEntityRow& row = rows[p];
        if (uid_column_only && !include_rows_without_uid && !row.uid_payload) continue;
        Any0_ key;
        if (columns.size() == 1) {
            key = row_key::cell(row, columns[0]);
        } else {
            std::vector<Any0_> cells;
            for (std::uint32_t c : columns) cells.push_back(row_key::cell(row, c));
            key = to_any0(mem::array_from_iter(cells));
        }
        // Dict2 and Set2 have no compact form; such a key is refused rather than stopping the call.
        auto compacted = qel_functions::collections::try_compact(key);
        if (!compacted)
            return std::unexpected(EntityTableError::of(
                K::IndexInvalid, fmt::format("index key of layout {} cannot be compacted", key.layout().name)));
        const ValueBytes bytes = compacted->to_bytes();
        auto [at, fresh] = by_key.try_emplace(std::string(bytes.begin(), bytes.end()), groups.size());
        if (!fresh) {
            Group& g = groups[at->second];
            if (!non_unique) return std::unexpected(EntityTableError{K::DuplicateUniqueValue, {}, index_text(target), g.first_local_id});
            g.positions.push_back(p);
            continue;
        }
        groups.push_back({{p}, row.local_id, key});
    }
    mem::Dict3Builder d;
    for (const Group& g : groups) {
        Any0_ value;
        if (non_unique) {
            std::vector<Any0_> positions;
            for (std::uint64_t p : g.positions) positions.push_back(uint64_value(p));
            value = to_any0(mem::array_from_iter(positions));
        } else {
            value = uint64_value(g.positions[0]);
        }
        if (auto added = d.add_key_val_no_duplicate_key_check(g.key, value); !added)
            return std::unexpected(EntityTableError::of(K::IndexInvalid, added.error()));
    }
    return BuiltIndex{target, std::move(d).build_to_vec(), non_unique};
}

EntityResult<std::uint64_t> parse_non_negative_u64(const Any0_& value, std::string_view what) {
    if (auto i = value.to_Int()) {
        const __int128 v = i->to_i128();
        if (v >= 0 && v <= static_cast<__int128>(UINT64_MAX)) return static_cast<std::uint64_t>(v);
    }
    return std::unexpected(EntityTableError::of(
        K::EntityInvalid, fmt::format("{} must be a non-negative integer fitting UInt64, got {}", what, value.repr())));
}

EntityResult<std::vector<std::uint64_t>> posting_rows(const Array_& postings) {
    auto rows = lookup_physical_rows(postings.into_iter());
    if (!rows) return std::unexpected(EntityTableError::of(K::LayoutInvalid, rows.error()));
    return *rows;
}

std::vector<std::uint8_t> index_section(std::span<const BuiltIndex> indexes) {
    std::vector<std::uint8_t> out;
    for (const BuiltIndex& b : indexes) out.insert(out.end(), b.dict3.begin(), b.dict3.end());
    return out;
}

std::vector<std::uint32_t> selector_columns(const IndexSelector& selector, std::span<const EntityFieldSpec> fields) {
    std::vector<std::uint32_t> out;
    for (const std::string& name : selector.names) {
        auto f = std::find_if(fields.begin(), fields.end(), [&](const EntityFieldSpec& s) { return s.name == name; });
        if (f == fields.end()) panic(fmt::format("stored index selector names no field: '{}'", name));
        out.push_back(f->column);
    }
    return out;
}

std::vector<IndexSelector> declared_selectors(std::span<const EntityIndexSpec> specs) {
    std::vector<IndexSelector> out;
    for (const EntityIndexSpec& s : specs) out.push_back(s.selector);
    return out;
}

std::set<std::string> field_name_set(const Dict_& fields) {
    std::set<std::string> out;
    auto keys = fields.keys();
    while (auto k = keys.next())
        if (auto text = string_text(*k)) out.insert(std::move(*text));
    return out;
}

}  // namespace qel::layout_types::entity_table
