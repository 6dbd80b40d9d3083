#include "layout_types/entity_table.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <unordered_set>

#include "layout_types/container_walkers.hpp"
#include "layout_types/entity_fields.hpp"
#include "layout_types/inline_number.hpp"
#include "qel_functions/types/is_a.hpp"
#include "union_types/type_string.hpp"
#include "various/memory/allocator.hpp"
#include "various/memory/builders.hpp"
#include "various/memory/dict3_builder.hpp"
#include "various/memory/entity_builders.hpp"

namespace qel::layout_types::entity_table {

namespace mem = various::memory;

namespace {

using K = EntityTableError::Kind;

constexpr std::uint64_t kMax32 = 0xFFFFFFFFull;

std::unexpected<EntityTableError> fail(K kind, std::string m) {
    return std::unexpected(EntityTableError::of(kind, std::move(m)));
}
std::unexpected<EntityTableError> layout_error(std::string m) { return fail(K::LayoutInvalid, std::move(m)); }
std::unexpected<EntityTableError> entity_error(std::string m) { return fail(K::EntityInvalid, std::move(m)); }
std::unexpected<EntityTableError> index_error(std::string m) { return fail(K::IndexInvalid, std::move(m)); }

std::uint64_t read_le(const std::uint8_t* p, std::size_t width) noexcept {
    std::uint64_t v = 0;
    std::memcpy(&v, p, width);
    return v;
}

void put_le(std::vector<std::uint8_t>& out, std::uint64_t v, std::size_t width) {
    for (std::size_t i = 0; i < width; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

void append(std::vector<std::uint8_t>& out, ValueBytes b) { out.insert(out.end(), b.begin(), b.end()); }

Any0_ string_value(std::string_view text) { return to_any0(union_types::to_String(std::string(text))); }

// A local id as a cell or an entity's name: UInt32 while it fits, else UInt64.
Any0_ local_id_value(std::uint64_t n) {
    return n <= kMax32 ? inline_number<std::uint32_t>(13, static_cast<std::uint32_t>(n)) : uint64_value(n);
}

std::optional<std::string> string_text(const Any0_& v) {
    if (auto s = v.narrow<String_>()) return std::string(s->as_str());
    return std::nullopt;
}

std::optional<std::uint64_t> exact_uint64(const Any0_& v) {
    if (v.variant() != Any0Variant::UInt64) return std::nullopt;
    return read_le(v.to_bytes().data() + 1, 8);
}

std::optional<Any0_> element_at(const Array_& a, std::uint64_t i) {
    auto it = a.into_iter();
    for (std::uint64_t k = 0; auto e = it.next(); ++k)
        if (k == i) return e;
    return std::nullopt;
}

std::string name_set_text(const std::set<std::string>& names) {
    std::string out = "{";
    bool first = true;
    for (const std::string& n : names) {
        if (!first) out += ", ";
        first = false;
        out += "\"" + n + "\"";
    }
    return out + "}";
}

std::string type_text(const EntityType_& t) { return t.pretty_print().first; }

// The frontier saved before a build, put back however the build ends unless the finished table
// took its place.
class FrontierGuard {
public:
    FrontierGuard() : saved_(mem::get_shelf_allocator_frontier_this_thread()) {}
    ~FrontierGuard() { restore(); }
    FrontierGuard(const FrontierGuard&) = delete;
    FrontierGuard& operator=(const FrontierGuard&) = delete;
    void restore() {
        if (armed_) mem::set_shelf_allocator_frontier_and_clear_this_thread(saved_);
        armed_ = false;
    }

private:
    std::uint64_t saved_;
    bool armed_ = true;
};

// ---- Building ----

EntityResult<std::vector<EntityIndexSpec>> parse_index_specs(const Dict_& indexes, const EntitySchemaPlan& plan) {
    std::vector<EntityIndexSpec> specs;
    std::set<std::string> texts;
    auto items = indexes.items();
    while (auto kv = items.next()) {
        auto selector = index_selector_from_qel(kv->first);
        if (!selector) return std::unexpected(selector.error());
        std::vector<std::uint32_t> columns;
        for (std::size_t i = 0; i < selector->names.size(); ++i) {
            const std::string& name = selector->names[i];
            if (std::find(selector->names.begin(), selector->names.begin() + i, name) != selector->names.begin() + i)
                return index_error(fmt::format("duplicate field '{}' in selector", name));
            auto f = std::find_if(plan.fields.begin(), plan.fields.end(),
                                  [&](const EntityFieldSpec& s) { return s.name == name; });
            if (f == plan.fields.end()) return index_error(fmt::format("unknown schema field '{}'", name));
            columns.push_back(f->column);
        }
        const std::string text = selector_repr(*selector);
        if (!texts.insert(text).second) return index_error("duplicate selector " + text);
        auto kind = string_text(kv->second);
        if (!kind) return index_error("index kind must be a String");
        if (*kind != "unique" && *kind != "non_unique")
            return index_error(fmt::format("kind must be 'unique' or 'non_unique', got '{}'", *kind));
        specs.push_back({std::move(*selector), std::move(columns), *kind == "non_unique"});
    }
    sort_index_specs(specs);
    return specs;
}

EntityResult<std::vector<NormalizedEntityRow>> normalize_entities(const Dict_& entities, const EntitySchemaPlan& plan,
                                                                  std::uint64_t next_id) {
    const std::uint8_t uid_specification = plan.schema.ptr()[8];
    std::set<std::string> schema_names;
    for (const EntityFieldSpec& f : plan.fields) schema_names.insert(f.name);
    std::unordered_set<std::uint64_t> seen_ids;
    std::set<UidPayload10> seen_payloads;
    std::vector<NormalizedEntityRow> rows;
    auto items = entities.items();
    while (auto kv = items.next()) {
        auto n = parse_non_negative_u64(kv->first, "entity dictionary key");
        if (!n) return std::unexpected(n.error());
        if (*n >= next_id) return entity_error(fmt::format("local id {} must be below next_local_id {}", *n, next_id));
        if (!seen_ids.insert(*n).second) return entity_error(fmt::format("duplicate local id {}", *n));
        auto entity = kv->second.to_Entity();
        if (!entity) return entity_error(fmt::format("value at local id {} is not an Entity", *n));
        const EntityType_ type = entity->_entity_type();
        if (type.bytes != plan.entity_type.bytes)
            return entity_error(fmt::format("entity at local id {} has type {}, expected {}", *n, type_text(type),
                                            type_text(plan.entity_type)));
        const ValueBytes b = kv->second.to_bytes();
        const std::uint8_t form = b[0];
        const bool identified = form == 33 || form == 45;
        if (!identified && form != 35 && form != 44)
            return entity_error(fmt::format(
                "entity at local id {} must be unidentified or be identified by a platonic UID", *n));
        NormalizedEntityRow row;
        row.local_id = *n;
        if (identified) {
            UidPayload10 payload;
            std::memcpy(payload.data(), b.data() + 6, 10);
            if (!seen_payloads.insert(payload).second)
                return entity_error(fmt::format("duplicate UID payload at local id {}", *n));
            row.uid_payload = payload;
        }
        const bool needs_payload = uid_specification == 2 || uid_specification == 6;
        const bool forbids_payload = uid_specification == 3 || uid_specification == 7;
        if ((needs_payload && !identified) || (forbids_payload && identified))
            return entity_error(fmt::format("entity at local id {} violates schema UID-payload constraint", *n));
        const std::optional<Dict_> fields = entity_fields(*entity);
        const std::set<std::string> names = fields ? field_name_set(*fields) : std::set<std::string>{};
        if (names != schema_names)
            return entity_error(fmt::format("entity at local id {} has fields {}, expected {}", *n,
                                            name_set_text(names), name_set_text(schema_names)));
        for (const EntityFieldSpec& f : plan.fields) {
            std::optional<Any0_> value = fields ? fields->get(std::string_view(f.name)) : std::nullopt;
            if (!value) return entity_error(fmt::format("entity at local id {} is missing field '{}'", *n, f.name));
            const Any0_ type_value = to_any0(f.type);
            if (!qel_functions::types::is_a(*value, type_value))
                return entity_error(
                    fmt::format("field '{}' at local id {} does not satisfy {}", f.name, *n, type_value.repr()));
            row.fields.push_back(*value);
        }
        rows.push_back(std::move(row));
    }
    std::stable_sort(rows.begin(), rows.end(),
                     [](const NormalizedEntityRow& a, const NormalizedEntityRow& b) { return a.local_id < b.local_id; });
    return rows;
}

EntityResult<std::vector<std::uint8_t>> directory_bytes(std::span<const BuiltIndex> built,
                                                        std::span<const std::uint64_t> offsets) {
    mem::Dict3Builder d;
    for (std::size_t i = 0; i < built.size(); ++i) {
        const std::uint64_t offset = offsets.empty() ? 0 : offsets[i];
        auto added = d.add_key_val_no_duplicate_key_check(stored_selector_value(built[i].target),
                                                          index_meta_value(offset, built[i].non_unique));
        if (!added) return index_error(added.error());
    }
    return std::move(d).build_to_vec();
}

}  // namespace

EntityResult<EntityTable_> from_qel_values(const RefinedEntityType_& schema_value, const Dict_& indexes,
                                           const Any0_& next_local_id_value, const Dict_& entities) {
    auto next_id = parse_non_negative_u64(next_local_id_value, "next_local_id");
    if (!next_id) return std::unexpected(next_id.error());
    FrontierGuard frontier;
    auto plan = decode_schema(schema_value);
    if (!plan) return std::unexpected(plan.error());
    auto specs = parse_index_specs(indexes, *plan);
    if (!specs) return std::unexpected(specs.error());
    auto rows = normalize_entities(entities, *plan, *next_id);
    if (!rows) return std::unexpected(rows.error());

    std::vector<Any0_> row_values;
    row_values.reserve(rows->size());
    for (const NormalizedEntityRow& r : *rows) {
        std::vector<Any0_> cells{row_key::cell(r, 0), row_key::cell(r, 1)};
        cells.insert(cells.end(), r.fields.begin(), r.fields.end());
        row_values.push_back(to_any0(mem::array_from_iter(cells)));
    }
    const Array5_ row_data = Array5_::from_iterator(std::span<const Any0_>(row_values));

    std::vector<BuiltIndex> built;
    const std::uint32_t local_column[] = {0}, uid_column[] = {1};
    for (int implicit = 0; implicit < 2; ++implicit) {
        auto b = implicit == 0 ? build_dict_index(LocalIdentity{}, false, local_column, *rows, true)
                               : build_dict_index(UidPayload{}, false, uid_column, *rows, false);
        if (!b) return std::unexpected(b.error());
        built.push_back(std::move(*b));
    }
    for (const EntityIndexSpec& s : *specs) {
        auto b = build_dict_index(s.selector, s.non_unique, s.columns, *rows, true);
        if (!b) return std::unexpected(b.error());
        built.push_back(std::move(*b));
    }

    auto first_directory = directory_bytes(built, {});
    if (!first_directory) return std::unexpected(first_directory.error());
    const std::uint64_t d = first_directory->size();
    const ValueBytes schema_bytes = schema_value.to_bytes();
    const std::uint64_t s = schema_bytes.size();
    std::uint64_t metadata = 0, rdo = 0, total = 0, sections = 0;
    for (const BuiltIndex& b : built) sections += b.dict3.size();
    if (__builtin_add_overflow(12 + d, s + 9, &metadata)) return layout_error("metadata size overflow");
    if (__builtin_add_overflow(metadata, sections, &rdo)) return layout_error("row offset overflow");
    if (rdo > kMax32) return layout_error("row_data_offset exceeds UInt32");
    const ValueBytes rows_bytes = row_data.to_bytes();
    if (__builtin_add_overflow(rdo, rows_bytes.size(), &total) || total >= (std::uint64_t{1} << 48))
        return layout_error("total size exceeds UInt48");
    std::vector<std::uint64_t> offsets;
    for (std::uint64_t at = metadata; const BuiltIndex& b : built) {
        offsets.push_back(at);
        at += b.dict3.size();
    }
    auto directory = directory_bytes(built, offsets);
    if (!directory) return std::unexpected(directory.error());
    if (directory->size() != d) return layout_error("index directory changed size after offset resolution");

    // Everything the table needs is copied off the shelf; the intermediate values go with the
    // frontier, and the table takes their place.
    std::vector<std::uint8_t> out;
    out.reserve(total);
    out.insert(out.end(), {110, 16});
    put_le(out, total, 6);
    put_le(out, rdo, 4);
    append(out, *directory);
    append(out, schema_bytes);
    out.push_back(14);
    put_le(out, *next_id, 8);
    for (const BuiltIndex& b : built) append(out, b.dict3);
    append(out, rows_bytes);
    frontier.restore();
    // Reserved at its full size, so that it is written in one pass and never moved while growing.
    const auto handle = mem::BufMut(mem::Shelf::FixedSize(out.size())).push_raw(out).freeze();
    EntityTable_ t;
    std::memcpy(t.bytes.data(), handle.data(), handle.size());
    return t;
}

// ---- Readers ----

namespace {

struct Header {
    ValueBytes bytes;
    std::uint64_t rdo;
};

EntityResult<Header> header_check(const EntityTable_& t) {
    const ValueBytes b = t.to_bytes();
    if (b.size() < 12) return layout_error("value is shorter than fixed header");
    const std::uint64_t rdo = read_le(b.data() + 8, 4);
    if (rdo >= b.size()) return layout_error("row_data_offset is outside value");
    return Header{b, rdo};
}

// The size of the value at `at`, which must end by `end`.
std::optional<std::uint64_t> value_size_within(ValueBytes b, std::uint64_t at, std::uint64_t end) {
    if (at >= end || end > b.size()) return std::nullopt;
    auto n = checked_size_of_value(b.subspan(at, end - at));
    if (!n) return std::nullopt;
    return *n;
}

EntityResult<Dict_> directory_of(const Header& h) {
    const ValueBytes b = h.bytes;
    if (h.rdo < 14 || b[12] != 82 || b[13] != 3 || !value_size_within(b, 12, h.rdo))
        return layout_error("index directory is not a Dict3 before the row data");
    return *qel_value_from_pointer_no_copy(b.data() + 12).narrow<Dict_>();
}

// Where the schema starts: 12 plus the directory's own size.
EntityResult<std::uint64_t> schema_offset(const Header& h) {
    if (auto d = directory_of(h); !d) return std::unexpected(d.error());
    return 12 + *value_size_within(h.bytes, 12, h.rdo);
}

EntityResult<Array5_> row_data(const Header& h) {
    const ValueBytes b = h.bytes;
    if (h.rdo + 2 > b.size() || b[h.rdo] != 42 || b[h.rdo + 1] != 33 || !value_size_within(b, h.rdo, b.size()))
        return layout_error("row data is not an Array5");
    return *qel_value_from_pointer_no_copy(b.data() + h.rdo).as<Array5_>();
}

EntityResult<EntitySchemaPlan> plan_of(const EntityTable_& t) {
    auto s = schema(t);
    if (!s) return std::unexpected(s.error());
    return decode_schema(*s);
}

}  // namespace

EntityResult<std::uint64_t> row_data_offset(const EntityTable_& t) {
    auto h = header_check(t);
    if (!h) return std::unexpected(h.error());
    return h->rdo;
}

EntityResult<RefinedEntityType_> schema(const EntityTable_& t) {
    auto h = header_check(t);
    if (!h) return std::unexpected(h.error());
    auto at = schema_offset(*h);
    if (!at) return std::unexpected(at.error());
    const ValueBytes b = h->bytes;
    if (*at + 2 > h->rdo || b[*at] != 66 || b[*at + 1] != 1 || !value_size_within(b, *at, h->rdo))
        return layout_error("schema section is not RefinedEntityType");
    return *qel_value_from_pointer_no_copy(b.data() + *at).as<RefinedEntityType_>();
}

EntityResult<std::uint64_t> next_local_id(const EntityTable_& t) {
    auto s = schema(t);
    if (!s) return std::unexpected(s.error());
    const ValueBytes b = t.to_bytes();
    const std::uint64_t at = static_cast<std::uint64_t>(s->ptr() - b.data()) + s->to_bytes().size();
    if (at + 9 > read_le(b.data() + 8, 4) || b[at] != 14) return layout_error("next_local_id is not exact UInt64");
    return read_le(b.data() + at + 1, 8);
}

std::uint64_t entity_count(const EntityTable_& t) {
    auto h = header_check(t);
    if (!h) return 0;
    auto rows = row_data(*h);
    if (!rows) return 0;
    return rows->length();
}

EntityResult<Array_> row(const EntityTable_& t, std::uint64_t position) {
    auto h = header_check(t);
    if (!h) return std::unexpected(h.error());
    auto rows = row_data(*h);
    std::optional<Array_> r;
    if (rows && position < rows->length())
        if (auto e = rows->get(position)) r = e->narrow<Array_>();
    if (!r) return layout_error(fmt::format("row {} is missing or not an Array", position));
    return *r;
}

EntityResult<std::uint64_t> local_id_at(const EntityTable_& t, std::uint64_t position) {
    auto r = row(t, position);
    if (!r) return std::unexpected(r.error());
    auto cell = element_at(*r, 0);
    if (!cell) return layout_error(fmt::format("row {} has no local id", position));
    if (cell->variant() == Any0Variant::UInt32) return read_le(cell->to_bytes().data() + 1, 4);
    if (auto v = exact_uint64(*cell)) {
        if (*v <= kMax32) return layout_error(fmt::format("row {} uses UInt64 for an ID that fits UInt32", position));
        return *v;
    }
    return layout_error(fmt::format("row {} local id is not UInt32 or UInt64", position));
}

EntityResult<std::optional<UidPayload10>> uid_payload_at(const EntityTable_& t, std::uint64_t position) {
    auto r = row(t, position);
    if (!r) return std::unexpected(r.error());
    auto cell = element_at(*r, 1);
    if (!cell) return layout_error(fmt::format("row {} has no UID-payload cell", position));
    if (cell->variant() == Any0Variant::Nil) return std::optional<UidPayload10>{};
    auto bytes = cell->narrow<Bytes_>();
    if (!bytes) return layout_error(fmt::format("row {} UID-payload cell is not Nil or Bytes", position));
    const ValueBytes data = bytes->data_as_bytes();
    if (data.size() != 10)
        return layout_error(fmt::format("row {} UID payload has {} bytes, expected 10", position, data.size()));
    UidPayload10 out;
    std::memcpy(out.data(), data.data(), 10);
    return std::optional<UidPayload10>{out};
}

EntityResult<Dict_> fields_at(const EntityTable_& t, std::uint64_t position) {
    auto plan = plan_of(t);
    if (!plan) return std::unexpected(plan.error());
    auto r = row(t, position);
    if (!r) return std::unexpected(r.error());
    std::vector<Any0_> cells;
    auto it = r->into_iter();
    while (auto e = it.next()) cells.push_back(*e);
    if (cells.size() != plan->fields.size() + 2) return layout_error(fmt::format("row {} has wrong width", position));
    mem::DictMut_ d = mem::DictMut(mem::Shelf::Default);
    for (const EntityFieldSpec& f : plan->fields) d = std::move(d).insert(string_value(f.name), cells[f.column]);
    return std::move(d).freeze();
}

namespace {

std::string uid_text(const UidPayload10& payload) {
    std::string out = "\xF0\x9F\x8D\x83-";
    for (std::uint8_t byte : payload) out += fmt::format("{:02x}", byte);
    return out;
}

Any0_ entity_uid(const EntityType_& type, const UidPayload10& payload) {
    std::uint8_t bytes[16] = {33};
    std::memcpy(bytes + 1, type.bytes.data() + 1, 5);
    std::memcpy(bytes + 6, payload.data(), 10);
    return qel_value_from_pointer_no_copy(copy_to_shelf({bytes, 16}));
}

Any0_ local_name_entity(const EntityType_& type, std::uint64_t local_id, const std::optional<Dict_>& fields) {
    std::vector<std::uint8_t> out{static_cast<std::uint8_t>(fields ? 46 : 32)};
    out.insert(out.end(), type.bytes.begin() + 1, type.bytes.begin() + 6);
    out.push_back(0);
    append(out, local_id_value(local_id).to_bytes());
    if (fields) append(out, fields->to_bytes());
    return qel_value_from_pointer_no_copy(copy_to_shelf(out));
}

}  // namespace

EntityResult<Any0_> identity_at(const EntityTable_& t, std::uint64_t position) {
    auto s = schema(t);
    if (!s) return std::unexpected(s.error());
    auto payload = uid_payload_at(t, position);
    if (!payload) return std::unexpected(payload.error());
    if (*payload) return entity_uid(s->entity_type(), **payload);
    auto id = local_id_at(t, position);
    if (!id) return std::unexpected(id.error());
    return local_name_entity(s->entity_type(), *id, std::nullopt);
}

EntityResult<Any0_> extracted_entity_at(const EntityTable_& t, std::uint64_t position) {
    auto s = schema(t);
    if (!s) return std::unexpected(s.error());
    auto fields = fields_at(t, position);
    if (!fields) return std::unexpected(fields.error());
    auto payload = uid_payload_at(t, position);
    if (!payload) return std::unexpected(payload.error());
    if (*payload) {
        std::array<std::uint8_t, 5> token;
        std::memcpy(token.data(), s->entity_type().bytes.data() + 1, 5);
        auto uid = mem::EntityMut(token, mem::Shelf::Default).add_platonic_uid_generic(uid_text(**payload));
        if (!uid) return layout_error(uid.error());
        mem::EntityUidFieldsMut_ e = std::move(*uid).change_type_to_entity_platonic_fields();
        auto items = fields->items();
        while (auto kv = items.next()) e = std::move(e).add_field(*kv->first.narrow<String_>(), kv->second);
        return Any0_::from(std::move(e).freeze());
    }
    auto id = local_id_at(t, position);
    if (!id) return std::unexpected(id.error());
    return local_name_entity(s->entity_type(), *id, *fields);
}

EntityResult<Array_> identities(const EntityTable_& t) {
    std::vector<Any0_> out;
    const std::uint64_t n = entity_count(t);
    for (std::uint64_t p = 0; p < n; ++p) {
        auto id = identity_at(t, p);
        if (!id) return std::unexpected(id.error());
        out.push_back(*id);
    }
    return mem::array_from_iter(out);
}

EntityResult<std::vector<std::uint64_t>> lookup_physical(const EntityTable_& t, const Any0_& index_key,
                                                         const Any0_& key) {
    auto h = header_check(t);
    if (!h) return std::unexpected(h.error());
    auto directory = directory_of(*h);
    if (!directory) return std::unexpected(directory.error());
    auto meta_value = directory->get(index_key);
    if (!meta_value) return index_error("no such index");
    auto meta = meta_value->narrow<Array_>();
    if (!meta) return layout_error("index metadata is not an Array");
    std::optional<std::uint64_t> offset;
    if (auto e = element_at(*meta, 0)) offset = exact_uint64(*e);
    if (!offset) return layout_error("index offset is not UInt64");
    std::optional<std::string> kind;
    if (auto e = element_at(*meta, 1)) kind = string_text(*e);
    if (!kind) return layout_error("index kind is not String");
    if (*kind != "unique" && *kind != "non_unique") return layout_error("unknown index kind");
    const bool non_unique = *kind == "non_unique";
    if (*offset >= h->rdo) return layout_error("index offset is outside index section");
    const ValueBytes b = h->bytes;
    if (*offset < 12 || *offset + 2 > h->rdo || b[*offset] != 82 || b[*offset + 1] != 3 ||
        !value_size_within(b, *offset, h->rdo))
        return layout_error("index section is not a Dict3");
    const Dict_ section = *qel_value_from_pointer_no_copy(b.data() + *offset).narrow<Dict_>();
    auto found = section.get(key);
    if (!found) return std::vector<std::uint64_t>{};
    if (!non_unique) {
        auto p = exact_uint64(*found);
        if (!p) return layout_error("unique index value is not UInt64");
        return std::vector<std::uint64_t>{*p};
    }
    auto postings = found->narrow<Array_>();
    if (!postings) return layout_error("non-unique index value is not Array");
    return posting_rows(*postings);
}

namespace {

using AtPosition = EntityResult<Any0_> (*)(const EntityTable_&, std::uint64_t);

EntityResult<std::optional<Any0_>> first_found(const EntityTable_& t, const Any0_& index_key, const Any0_& key,
                                               AtPosition at) {
    auto positions = lookup_physical(t, index_key, key);
    if (!positions) return std::unexpected(positions.error());
    if (positions->empty()) return std::optional<Any0_>{};
    auto e = at(t, positions->front());
    if (!e) return std::unexpected(e.error());
    return std::optional<Any0_>{*e};
}

EntityResult<std::optional<Any0_>> by_uid(const EntityTable_& t, const EntityUid_& uid, AtPosition at) {
    auto s = schema(t);
    if (!s) return std::unexpected(s.error());
    if (std::memcmp(uid.bytes.data() + 1, s->entity_type().bytes.data() + 1, 5) != 0) return std::optional<Any0_>{};
    const Any0_ key = Any0_::from(*BytesShort_::new_(ValueBytes(uid.bytes.data() + 6, 10)));
    return first_found(t, inline_number<std::uint8_t>(79, 1), key, at);
}

}  // namespace

EntityResult<std::optional<Any0_>> get_local(const EntityTable_& t, std::uint64_t local_id) {
    return first_found(t, inline_number<std::uint8_t>(79, 0), local_id_value(local_id), &extracted_entity_at);
}

EntityResult<std::optional<Any0_>> identity_local(const EntityTable_& t, std::uint64_t local_id) {
    return first_found(t, inline_number<std::uint8_t>(79, 0), local_id_value(local_id), &identity_at);
}

EntityResult<std::optional<Any0_>> get_identified_entity(const EntityTable_& t, const EntityUid_& uid) {
    return by_uid(t, uid, &extracted_entity_at);
}

EntityResult<std::optional<Any0_>> identity_identified_entity(const EntityTable_& t, const EntityUid_& uid) {
    return by_uid(t, uid, &identity_at);
}

EntityResult<std::vector<Any0_>> entities_by(const EntityTable_& t, const IndexSelector& selector, const Any0_& key) {
    auto positions = lookup_physical(t, stored_selector_value(selector), key);
    if (!positions) return std::unexpected(positions.error());
    std::vector<Any0_> out;
    for (std::uint64_t p : *positions) {
        auto e = extracted_entity_at(t, p);
        if (!e) return std::unexpected(e.error());
        out.push_back(*e);
    }
    return out;
}

EntityResult<std::vector<EntityIndexSpec>> declared_indexes(const EntityTable_& t) {
    auto plan = plan_of(t);
    if (!plan) return std::unexpected(plan.error());
    auto h = header_check(t);
    if (!h) return std::unexpected(h.error());
    auto directory = directory_of(*h);
    if (!directory) return std::unexpected(directory.error());
    std::vector<EntityIndexSpec> specs;
    auto items = directory->items();
    while (auto kv = items.next()) {
        auto selector = index_selector_from_qel(kv->first);
        if (!selector) continue;
        auto meta = kv->second.narrow<Array_>();
        if (!meta) return layout_error("index metadata is not Array");
        std::optional<std::string> kind;
        if (auto e = element_at(*meta, 1)) kind = string_text(*e);
        if (!kind) return layout_error("index kind missing");
        std::vector<std::uint32_t> columns;
        for (const std::string& name : selector->names) {
            auto f = std::find_if(plan->fields.begin(), plan->fields.end(),
                                  [&](const EntityFieldSpec& s) { return s.name == name; });
            // Built tables only name schema fields; bytes from elsewhere may not.
            if (f == plan->fields.end()) return layout_error(fmt::format("index names no schema field '{}'", name));
            columns.push_back(f->column);
        }
        specs.push_back({std::move(*selector), std::move(columns), *kind != "unique"});
    }
    sort_index_specs(specs);
    return specs;
}

std::pair<std::string, bool> pretty_print(const EntityTable_& t, std::size_t a) {
    auto s = schema(t);
    if (!s) return {"<" + s.error().display() + ">", false};
    const std::string pad(a, ' '), inner(a + 2, ' '), item(a + 4, ' ');
    std::vector<std::string> index_lines;
    if (auto specs = declared_indexes(t))
        for (const EntityIndexSpec& spec : *specs)
            index_lines.push_back(fmt::format("{}{}: '{}',", item, selector_repr(spec.selector),
                                              spec.non_unique ? "non_unique" : "unique"));
    std::vector<std::string> entity_lines;
    const std::uint64_t n = entity_count(t);
    for (std::uint64_t p = 0; p < n; ++p) {
        auto id = local_id_at(t, p);
        auto e = extracted_entity_at(t, p);
        if (!id || !e) continue;
        entity_lines.push_back(fmt::format("{}{}: {},", item, *id, e->pretty_print(a + 2, false).first));
    }
    const auto next = next_local_id(t);
    return {fmt::format("{}EntityTable(\n{}schema={},\n{}indexes={{\n{}\n{}}},\n{}next_local_id={},\n{}entities={{\n{}\n{}}},\n{})",
                        pad, inner, s->pretty_print(a + 1, true).first, inner, fmt::join(index_lines, "\n"), inner,
                        inner, next ? *next : 0, inner, fmt::join(entity_lines, "\n"), inner, pad),
            true};
}

}  // namespace qel::layout_types::entity_table
