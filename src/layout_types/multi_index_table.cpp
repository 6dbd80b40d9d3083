#include "layout_types/multi_index_table.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cstring>
#include <string_view>
#include <unordered_map>

#include "kit/debug_text.hpp"
#include "kit/panic.hpp"
#include "layout_types/element_adapters.hpp"
#include "layout_types/hashing.hpp"
#include "layout_types/inline_number.hpp"
#include "qel_functions/collections/compact.hpp"
#include "union_types/type_string.hpp"
#include "various/memory/builders.hpp"
#include "various/memory/dict3_builder.hpp"

namespace qel::layout_types {

namespace mem = various::memory;

namespace {

std::uint64_t read_le(const std::uint8_t* p, std::size_t width) noexcept {
    std::uint64_t v = 0;
    std::memcpy(&v, p, width);
    return v;
}

void put_le(std::vector<std::uint8_t>& out, std::uint64_t v, std::size_t width) {
    for (std::size_t i = 0; i < width; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

void set_le(std::uint8_t* p, std::uint64_t v, std::size_t width) noexcept {
    for (std::size_t i = 0; i < width; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

bool all_ff(const std::uint8_t* p, std::size_t width) noexcept {
    return std::all_of(p, p + width, [](std::uint8_t b) { return b == 0xFF; });
}

// Linear probing over 2^bits slots from the key's home slot (hash AND (2^bits - 1)), wrapping
// after the last: the one slot order that the builder writes and the lookups read, each slot
// visited at most once.
class ProbeSequence {
public:
    ProbeSequence(std::uint64_t hash, std::uint64_t bits) noexcept
        : mask_((std::uint64_t{1} << bits) - 1), slot_(hash & mask_) {}
    std::optional<std::uint64_t> next() noexcept {
        if (visited_ > mask_) return std::nullopt;
        ++visited_;
        const std::uint64_t s = slot_;
        slot_ = (slot_ + 1) & mask_;
        return s;
    }

private:
    std::uint64_t mask_, slot_, visited_ = 0;
};

ValueBytes bytes_of(const MultiIndexTable_& t) { return t.to_bytes(); }

Any0_ string_value(std::string_view text) { return to_any0(union_types::to_String(std::string(text))); }

// Row ids: one byte up to 254 rows, so that a one-byte id never equals the empty mark.
std::uint8_t row_id_width(std::uint64_t rows) noexcept {
    if (rows <= 254) return 1;
    if (rows < 65535) return 2;
    if (rows < 4294967295ull) return 4;
    return 8;
}

std::uint8_t hash_bits(std::uint64_t entries) noexcept {
    if (entries == 0) return 1;
    const auto scaled = static_cast<std::uint64_t>(static_cast<double>(entries) * 1.4);
    return static_cast<std::uint8_t>(64 - __builtin_clzll(scaled));
}

std::uint8_t offset_width(std::uint64_t b) noexcept {
    if (b <= 254) return 1;
    if (b < 65535) return 2;
    if (b < 4294967295ull) return 4;
    return 8;
}

std::optional<std::string> string_text(const Any0_& v) {
    if (auto s = v.narrow<String_>()) return std::string(s->as_str());
    return std::nullopt;
}

std::optional<Array5_> rows_of(const MultiIndexTable_& t) {
    const ValueBytes b = bytes_of(t);
    if (b.size() < 12) return std::nullopt;
    const std::uint64_t at = read_le(b.data() + 8, 4);
    if (at >= b.size()) return std::nullopt;
    return qel_value_from_pointer_no_copy(b.data() + at).as<Array5_>();
}

std::optional<Dict3_> directory_of(const MultiIndexTable_& t) {
    const ValueBytes b = bytes_of(t);
    if (b.size() < 12 + 18) return std::nullopt;
    return qel_value_from_pointer_no_copy(b.data() + 12).as<Dict3_>();
}

MitResult<Any0_> compacted(const Any0_& key) {
    if (auto c = qel_functions::collections::try_compact(key)) return *c;
    return std::unexpected(MitError::invalid(
        fmt::format("index key of layout {} cannot be compacted", key.layout().name)));
}

std::vector<std::uint8_t> encoding(const Any0_& v) {
    const ValueBytes b = v.to_bytes();
    return {b.begin(), b.end()};
}

}  // namespace

std::string selector_debug_text(const IndexSelector& selector) {
    if (selector.is_single()) return "Single(" + kit::debug_str(selector.names.empty() ? "" : selector.names[0]) + ")";
    std::string out = "Combined([";
    for (std::size_t i = 0; i < selector.names.size(); ++i) {
        if (i) out += ", ";
        kit::append_debug_str(out, selector.names[i]);
    }
    return out + "])";
}

std::string_view index_kind_text(IndexKind kind) noexcept { return kind == IndexKind::Unique ? "unique" : "non_unique"; }

std::string selector_display(const IndexSelector& selector) {
    if (selector.is_single()) return "'" + (selector.names.empty() ? std::string() : selector.names[0]) + "'";
    std::string out = "[";
    for (std::size_t i = 0; i < selector.names.size(); ++i) {
        if (i) out += ", ";
        kit::append_debug_str(out, selector.names[i]);
    }
    return out + "]";
}

std::string MitError::display() const {
    switch (kind) {
    case Kind::DuplicateUniqueValue:
        return fmt::format("Duplicate value for unique index {}; existing row id: {}", selector_display(selector),
                           existing_row);
    case Kind::Invalid: return message;
    case Kind::InvalidLayout: return "Invalid MultiIndexTable layout: " + message;
    }
    panic("internal error: entered unreachable code");
}

// ---- Input normalisation ----

MitResult<std::string> mit_string_arg(const Any0_& value, std::string_view what) {
    auto text = qel_string_arg(value, what);
    if (!text) return std::unexpected(MitError::invalid(text.error()));
    return *text;
}

MitResult<std::vector<std::string>> mit_columns_from_qel(const Array_& columns) {
    auto names = columns_from_qel(columns.into_iter());
    if (!names) return std::unexpected(MitError::invalid(names.error()));
    return *names;
}

MitResult<IndexSelector> mit_index_selector_from_qel(const Any0_& value) {
    if (auto text = string_text(value)) return IndexSelector::single(*text);
    if (auto array = value.narrow<Array_>()) {
        auto names = index_selector_columns_from_qel(array->into_iter());
        if (!names) return std::unexpected(MitError::invalid(names.error()));
        if (names->size() == 1) return IndexSelector::single(std::move((*names)[0]));
        return IndexSelector::combined(std::move(*names));
    }
    return std::unexpected(
        MitError::invalid("index selector must be a String or Array[String], got " + debug_form(value)));
}

MitResult<IndexKind> mit_index_kind_from_qel(const Any0_& value) {
    auto text = mit_string_arg(value, "index kind");
    if (!text) return std::unexpected(text.error());
    if (*text == "unique" || *text == "Unique") return IndexKind::Unique;
    if (*text == "non_unique" || *text == "non-unique" || *text == "nonunique" || *text == "NonUnique")
        return IndexKind::NonUnique;
    return std::unexpected(MitError::invalid(fmt::format("index kind must be 'unique' or 'non_unique', got '{}'", *text)));
}

MitResult<std::vector<IndexSpec>> mit_index_specs_from_qel(const Dict_& indexes) {
    std::vector<IndexSpec> specs;
    auto items = indexes.items();
    while (auto kv = items.next()) {
        auto selector = mit_index_selector_from_qel(kv->first);
        if (!selector) return std::unexpected(selector.error());
        auto kind = mit_index_kind_from_qel(kv->second);
        if (!kind) return std::unexpected(kind.error());
        specs.push_back({std::move(*selector), *kind});
    }
    return specs;
}

MitResult<MultiIndexTable_> mit_from_qel_values(const Array_& columns, const Dict_& indexes, const Array_& rows) {
    auto names = mit_columns_from_qel(columns);
    if (!names) return std::unexpected(names.error());
    auto specs = mit_index_specs_from_qel(indexes);
    if (!specs) return std::unexpected(specs.error());

    mem::ArrayMut_ normalized = mem::ArrayMut(mem::Shelf::Default);
    auto it = rows.into_iter();
    std::uint64_t i = 0;
    for (; auto row = it.next(); ++i) {
        if (auto dict = row->narrow<Dict_>()) {
            auto keys = dict->keys();
            while (auto key = keys.next()) {
                auto text = mit_string_arg(*key, fmt::format("row {} field name", i));
                if (!text) return std::unexpected(text.error());
                if (std::find(names->begin(), names->end(), *text) == names->end())
                    return std::unexpected(MitError::invalid(fmt::format("row {} has unexpected column '{}'", i, *text)));
            }
            std::vector<Any0_> cells;
            for (const std::string& column : *names) {
                auto cell = dict->get(std::string_view(column));
                if (!cell)
                    return std::unexpected(
                        MitError::invalid(fmt::format("row {} is missing required column '{}'", i, column)));
                cells.push_back(*cell);
            }
            normalized = std::move(normalized).append(to_any0(mem::array_from_iter(cells)));
        } else if (auto array = row->narrow<Array_>()) {
            if (array->length() != names->size())
                return std::unexpected(MitError::invalid(
                    fmt::format("row {} has {} values, expected {}", i, array->length(), names->size())));
            normalized = std::move(normalized).append(*row);
        } else {
            return std::unexpected(
                MitError::invalid(fmt::format("row {} must be a Dict or Array, got {}", i, debug_form(*row))));
        }
    }
    const Array_ normalized_rows = std::move(normalized).freeze();
    return mit_build(std::move(*names), std::move(*specs), normalized_rows);
}

// ---- Keys ----

std::optional<Any0_> extract_row_cell(const Array5_& rows, std::uint64_t row_id, std::uint32_t position) {
    if (row_id >= rows.length()) return std::nullopt;
    auto offset = rows.offset_at_no_alloc(row_id);
    if (!offset) return std::nullopt;
    auto row = qel_value_from_pointer_no_copy(rows.data_region() + *offset).narrow<Array_>();
    if (!row) return std::nullopt;
    auto it = row->into_iter();
    if (it.advance_by(position) != 0) return std::nullopt;
    return it.next();
}

MitResult<std::optional<std::vector<std::uint8_t>>> canonical_key_bytes(const Array5_& rows, std::uint64_t row_id,
                                                                        std::span<const std::uint32_t> positions) {
    std::vector<Any0_> cells;
    for (std::uint32_t p : positions) {
        auto cell = extract_row_cell(rows, row_id, p);
        if (!cell) return std::optional<std::vector<std::uint8_t>>{};
        cells.push_back(*cell);
    }
    const Any0_ key = positions.size() == 1 ? cells[0] : to_any0(mem::array_from_iter(cells));
    auto c = compacted(key);
    if (!c) return std::unexpected(c.error());
    return std::optional<std::vector<std::uint8_t>>(encoding(*c));
}

MitResult<Any0_> canonical_lookup_key(const Any0_& key, std::uint32_t n) {
    if (n >= 2) {
        auto array = key.narrow<Array_>();
        if (!array)
            return std::unexpected(
                MitError::invalid(fmt::format("combined-index lookup key must be an Array with {} values", n)));
        if (array->length() != n)
            return std::unexpected(MitError::invalid(
                fmt::format("combined-index lookup key has {} values, expected {}", array->length(), n)));
    }
    return compacted(key);
}

// ---- Building ----

namespace {

struct Block {
    std::vector<std::uint8_t> bytes;
};

void block_header(std::vector<std::uint8_t>& out, std::uint8_t code, std::span<const std::uint32_t> positions,
                  std::uint8_t bits, std::uint8_t w, std::uint64_t entries) {
    out.resize(6, 0);  // block size, set at the end
    out.push_back(code);
    out.push_back(static_cast<std::uint8_t>(positions.size()));
    out.push_back(bits);
    out.push_back(w);
    put_le(out, entries, 6);
    for (std::uint32_t p : positions) put_le(out, p, 4);
}

MitResult<Block> unique_block(const IndexSpec& spec, std::span<const std::uint32_t> positions, const Array5_& rows,
                              std::uint64_t row_count, std::uint8_t w) {
    std::vector<std::vector<std::uint8_t>> keys;
    std::vector<std::uint8_t> key_offsets, key_data;
    keys.reserve(row_count);
    for (std::uint64_t r = 0; r < row_count; ++r) {
        auto k = canonical_key_bytes(rows, r, positions);
        if (!k) return std::unexpected(k.error());
        if (!*k) panic("a normalised row lacks a cell of its index");
        if (key_data.size() > 4294967295ull || (*k)->size() > 4294967295ull)
            return std::unexpected(MitError::layout("unique index key data exceeds u32 capacity"));
        put_le(key_offsets, key_data.size(), 4);
        put_le(key_data, (*k)->size(), 4);
        key_data.insert(key_data.end(), (*k)->begin(), (*k)->end());
        keys.push_back(std::move(**k));
    }
    const std::uint8_t bits = hash_bits(row_count);
    const std::uint64_t slots = std::uint64_t{1} << bits;
    std::vector<std::uint8_t> probe(w * slots, 0xFF);
    std::vector<std::uint64_t> slot_hash(slots, 0);
    for (std::uint64_t r = 0; r < row_count; ++r) {
        const std::uint64_t h = standard_hash(keys[r]);
        ProbeSequence seq(h, bits);
        while (auto s = seq.next()) {
            std::uint8_t* slot = probe.data() + *s * w;
            if (all_ff(slot, w)) {
                set_le(slot, r, w);
                slot_hash[*s] = h;
                break;
            }
            const std::uint64_t other = read_le(slot, w);
            if (slot_hash[*s] == h && keys[other] == keys[r]) {
                MitError e{MitError::Kind::DuplicateUniqueValue, {}, spec.selector, other};
                return std::unexpected(std::move(e));
            }
        }
    }
    Block b;
    block_header(b.bytes, 3, positions, bits, w, row_count);
    b.bytes.insert(b.bytes.end(), probe.begin(), probe.end());
    b.bytes.insert(b.bytes.end(), key_offsets.begin(), key_offsets.end());
    b.bytes.insert(b.bytes.end(), key_data.begin(), key_data.end());
    set_le(b.bytes.data(), b.bytes.size(), 6);
    return b;
}

MitResult<Block> non_unique_block(std::span<const std::uint32_t> positions, const Array5_& rows,
                                  std::uint64_t row_count, std::uint8_t w) {
    struct Group {
        std::uint64_t hash;
        std::vector<std::uint64_t> rows;
    };
    std::vector<Group> groups;
    std::unordered_map<std::string, std::size_t> by_key;
    for (std::uint64_t r = 0; r < row_count; ++r) {
        auto k = canonical_key_bytes(rows, r, positions);
        if (!k) return std::unexpected(k.error());
        if (!*k) panic("a normalised row lacks a cell of its index");
        std::string key((*k)->begin(), (*k)->end());
        auto [at, fresh] = by_key.try_emplace(std::move(key), groups.size());
        if (fresh) groups.push_back({standard_hash(**k), {}});
        groups[at->second].rows.push_back(r);
    }
    const std::uint8_t bits = hash_bits(groups.size());
    const std::uint64_t slots = std::uint64_t{1} << bits;
    std::vector<std::uint8_t> postings;
    std::vector<std::uint64_t> posting_at;
    for (const Group& g : groups) {
        posting_at.push_back(postings.size());
        put_le(postings, 12 + w * (g.rows.size() + 1), 6);
        put_le(postings, g.rows[0], w);
        put_le(postings, g.rows.size(), 6);
        for (std::uint64_t r : g.rows) put_le(postings, r, w);
    }
    const std::uint64_t n = positions.size();
    const std::uint8_t s = offset_width(8 * slots + 4 * n + 17 + postings.size());
    const std::uint64_t table_start = 17 + 4 * n;
    const std::uint64_t lists_start = table_start + s * slots;
    std::vector<std::uint8_t> probe(s * slots, 0xFF);
    for (std::size_t gi = 0; gi < groups.size(); ++gi) {
        ProbeSequence seq(groups[gi].hash, bits);
        while (auto at = seq.next()) {
            std::uint8_t* slot = probe.data() + *at * s;
            if (!all_ff(slot, s)) continue;
            set_le(slot, lists_start + posting_at[gi], s);
            break;
        }
    }
    Block b;
    block_header(b.bytes, 2, positions, bits, w, groups.size());
    b.bytes.push_back(s);
    b.bytes.insert(b.bytes.end(), probe.begin(), probe.end());
    b.bytes.insert(b.bytes.end(), postings.begin(), postings.end());
    set_le(b.bytes.data(), b.bytes.size(), 6);
    return b;
}

std::vector<std::uint8_t> directory_bytes(std::span<const IndexSpec> specs, std::span<const std::uint64_t> offsets) {
    mem::Dict3Builder d;
    for (std::size_t i = 0; i < specs.size(); ++i) {
        auto added = d.add_key_val_no_duplicate_key_check(mit_directory_key(specs[i].selector),
                                                          uint64_value(offsets.empty() ? 0 : offsets[i]));
        if (!added) panic(added.error());
    }
    return std::move(d).build_to_vec();
}

}  // namespace

Any0_ mit_directory_key(const IndexSelector& selector) {
    if (selector.is_single()) return string_value(selector.names.empty() ? "" : selector.names[0]);
    std::vector<Any0_> names;
    for (const std::string& n : selector.names) names.push_back(string_value(n));
    return to_any0(mem::array_from_iter(names));
}

MitResult<MultiIndexTable_> mit_build(std::vector<std::string> columns, std::vector<IndexSpec> specs,
                                      const Array_& rows) {
    if (columns.empty()) return std::unexpected(MitError::invalid("at least one column required"));
    for (std::size_t i = 0; i < columns.size(); ++i) {
        if (columns[i].empty()) return std::unexpected(MitError::invalid("column name must not be empty"));
        if (std::find(columns.begin(), columns.begin() + i, columns[i]) != columns.begin() + i)
            return std::unexpected(MitError::invalid(fmt::format("duplicate column name '{}'", columns[i])));
    }
    {
        auto it = rows.into_iter();
        for (std::uint64_t i = 0; auto row = it.next(); ++i) {
            auto array = row->narrow<Array_>();
            if (!array) return std::unexpected(MitError::invalid(fmt::format("row {} is not an array", i)));
            if (array->length() != columns.size())
                return std::unexpected(MitError::invalid(
                    fmt::format("row {} has {} values, expected {}", i, array->length(), columns.size())));
        }
    }
    std::vector<std::vector<std::uint32_t>> positions;
    for (std::size_t i = 0; i < specs.size(); ++i) {
        const IndexSelector& sel = specs[i].selector;
        if (!sel.is_single()) {
            if (sel.names.size() < 2)
                return std::unexpected(MitError::invalid("combined index selector must have at least 2 columns"));
            for (std::size_t j = 0; j < sel.names.size(); ++j)
                if (std::find(sel.names.begin(), sel.names.begin() + j, sel.names[j]) != sel.names.begin() + j)
                    return std::unexpected(MitError::invalid(
                        fmt::format("duplicate column '{}' in combined index selector", sel.names[j])));
        }
        // The column count of a selector is kept in one byte.
        if (sel.names.size() > 255)
            return std::unexpected(MitError::invalid("index selector must not name more than 255 columns"));
        std::vector<std::uint32_t> p;
        for (const std::string& name : sel.names) {
            auto at = std::find(columns.begin(), columns.end(), name);
            if (at == columns.end())
                return std::unexpected(MitError::invalid(fmt::format("index references unknown column '{}'", name)));
            p.push_back(static_cast<std::uint32_t>(at - columns.begin()));
        }
        for (std::size_t j = 0; j < i; ++j)
            if (specs[j].selector == sel)
                return std::unexpected(
                    MitError::invalid("duplicate index for selector " + selector_debug_text(sel)));
        positions.push_back(std::move(p));
    }

    std::vector<Any0_> names;
    for (const std::string& c : columns) names.push_back(string_value(c));
    const std::vector<std::uint8_t> column_names = encoding(to_any0(mem::array_from_iter(names)));
    const Array5_ row_array = Array5_::from_iterator(rows.into_iter());
    const std::uint64_t row_count = row_array.length();
    const std::uint8_t w = row_id_width(row_count);

    std::vector<Block> blocks;
    for (std::size_t i = 0; i < specs.size(); ++i) {
        auto b = specs[i].kind == IndexKind::Unique ? unique_block(specs[i], positions[i], row_array, row_count, w)
                                                    : non_unique_block(positions[i], row_array, row_count, w);
        if (!b) return std::unexpected(b.error());
        blocks.push_back(std::move(*b));
    }

    const std::uint64_t d = directory_bytes(specs, {}).size();
    const std::uint64_t first = 12 + d + column_names.size();
    std::vector<std::uint64_t> offsets;
    std::uint64_t rdo = first;
    for (const Block& b : blocks) {
        offsets.push_back(rdo);
        rdo += b.bytes.size();
    }
    if (rdo > 4294967295ull) return std::unexpected(MitError::layout("row_data_offset exceeds u32 capacity"));
    const ValueBytes rows_bytes = row_array.to_bytes();
    const std::uint64_t total = rdo + rows_bytes.size();
    if (total >= (std::uint64_t{1} << 48)) return std::unexpected(MitError::layout("total_size exceeds UInt48 capacity"));
    const std::vector<std::uint8_t> directory = directory_bytes(specs, offsets);
    if (directory.size() != d) panic("the index directory changed size with its offsets");

    std::vector<std::uint8_t> head{110, 1};
    put_le(head, total, 6);
    put_le(head, rdo, 4);
    mem::BufMut_ out = mem::BufMut(mem::Shelf::Default);
    out = std::move(out).push_raw(head).push_raw(directory).push_raw(column_names);
    for (const Block& b : blocks) out = std::move(out).push_raw(b.bytes);
    // The rows lie on the shelf below the table's reservation, which only ever moves upwards.
    out = std::move(out).push_raw(rows_bytes);
    const auto handle = std::move(out).freeze();
    MultiIndexTable_ t;
    std::memcpy(t.bytes.data(), handle.data(), handle.size());
    return t;
}

// ---- Readers ----

std::uint64_t mit_total_size(const MultiIndexTable_& t) { return bytes_of(t).size(); }

std::vector<std::string> mit_columns(const MultiIndexTable_& t) {
    std::vector<std::string> out;
    auto dir = directory_of(t);
    if (!dir) return out;
    const ValueBytes b = bytes_of(t);
    const std::uint64_t at = 12 + dir->stored_size();
    if (at >= b.size()) return out;
    auto names = qel_value_from_pointer_no_copy(b.data() + at).narrow<Array_>();
    if (!names) return out;
    auto it = names->into_iter();
    while (auto name = it.next())
        if (auto text = string_text(*name)) out.push_back(std::move(*text));
    return out;
}

std::uint64_t mit_row_count(const MultiIndexTable_& t) {
    auto rows = rows_of(t);
    return rows ? rows->length() : 0;
}

std::uint64_t mit_index_count(const MultiIndexTable_& t) {
    auto dir = directory_of(t);
    return dir ? dir->num_keys_present() : 0;
}

std::vector<IndexSpec> mit_index_specs(const MultiIndexTable_& t) {
    std::vector<IndexSpec> out;
    auto dir = directory_of(t);
    if (!dir) return out;
    const ValueBytes b = bytes_of(t);
    auto items = dir->items();
    while (auto kv = items.next()) {
        auto selector = mit_index_selector_from_qel(kv->first);
        if (!selector) continue;
        auto offset = kv->second.as<UInt64_>();
        if (!offset) continue;
        const std::uint64_t at = read_le(offset->bytes.data() + 1, 8);
        // An entry pointing outside the value is skipped: nothing past the value is read.
        if (at >= b.size() || b.size() - at <= 6) continue;
        const std::uint8_t code = b[at + 6];
        if (code == 3) out.push_back({std::move(*selector), IndexKind::Unique});
        else if (code == 2) out.push_back({std::move(*selector), IndexKind::NonUnique});
    }
    return out;
}

namespace {

// A one-column selector is looked up by its text, without writing a key value anywhere.
std::optional<Any0_> directory_entry(const Dict3_& dir, const IndexSelector& selector) {
    if (selector.is_single() && selector.names.size() == 1) return dir.get(std::string_view(selector.names[0]));
    return dir.get(mit_directory_key(selector));
}

}  // namespace

bool mit_has_index(const MultiIndexTable_& t, const IndexSelector& selector) {
    auto dir = directory_of(t);
    if (!dir) return false;
    auto v = directory_entry(*dir, selector);
    return v && !v->narrow<Error_>();
}

MitResult<std::uint64_t> mit_index_offset(const MultiIndexTable_& t, const IndexSelector& selector) {
    auto dir = directory_of(t);
    std::optional<Any0_> v;
    if (dir) v = directory_entry(*dir, selector);
    if (!v) {
        std::string available;
        for (const IndexSpec& s : mit_index_specs(t)) {
            if (!available.empty()) available += ", ";
            available += selector_display(s.selector);
        }
        return std::unexpected(MitError::invalid(
            fmt::format("No index declared for {}. Available indexes: [{}]", selector_display(selector), available)));
    }
    auto offset = v->as<UInt64_>();
    if (!offset)
        return std::unexpected(MitError::layout(
            fmt::format("index directory value for {} is not a UInt64 offset", selector_display(selector))));
    return read_le(offset->bytes.data() + 1, 8);
}

MitResult<std::pair<std::uint64_t, std::uint64_t>> unique_key_data_range(const std::uint8_t* block, std::uint64_t u,
                                                                         std::uint64_t slots, std::uint64_t w,
                                                                         std::uint64_t entries, std::uint64_t g,
                                                                         std::uint64_t r) {
    if (r >= entries) return std::unexpected(MitError::layout("unique index row id exceeds key-offset table"));
    // Sums are taken in 128 bits: the counts come from the bytes and may be anything.
    using U = unsigned __int128;
    const U k0 = U(g) + U(slots) * w;
    const U e = k0 + U(4) * r;
    const U d0 = k0 + U(4) * entries;
    if (U(u) < e + 4 || U(u) < d0) return std::unexpected(MitError::layout("unique index key-offset table exceeds index size"));
    const U o = d0 + read_le(block + static_cast<std::uint64_t>(e), 4);
    if (U(u) < o + 4) return std::unexpected(MitError::layout("unique index key data offset exceeds index size"));
    const std::uint64_t len = read_le(block + static_cast<std::uint64_t>(o), 4);
    if (U(u) < o + 4 + len) return std::unexpected(MitError::layout("unique index key data exceeds index size"));
    const auto begin = static_cast<std::uint64_t>(o + 4);
    return std::pair{begin, begin + len};
}

namespace {

// A checked index block: where it is, its header fields and the lookup bytes of the key.
struct Probe {
    const std::uint8_t* block;
    std::uint64_t u, n, w, bits, entries;
    std::uint8_t code;
    std::vector<std::uint32_t> positions;
    std::vector<std::uint8_t> key;
    std::uint64_t hash;
};

MitResult<Probe> open_block(const MultiIndexTable_& t, const IndexSelector& selector, const Any0_& key) {
    const std::string shown = selector_display(selector);
    auto c = mit_index_offset(t, selector);
    if (!c) return std::unexpected(c.error());
    const ValueBytes b = bytes_of(t);
    const std::uint64_t total = b.size();
    if (*c > total || total - *c < 16)
        return std::unexpected(MitError::layout(fmt::format("index offset for {} points outside table", shown)));
    Probe p{};
    p.block = b.data() + *c;
    p.u = read_le(p.block, 6);
    if (p.u < 16 || p.u > total - *c)
        return std::unexpected(MitError::layout(fmt::format("invalid index size for {}", shown)));
    p.code = p.block[6];
    p.n = p.block[7];
    p.w = p.block[9];
    if ((p.w != 1 && p.w != 2 && p.w != 4 && p.w != 8) || p.n < 1 || 16 + 4 * p.n > p.u)
        return std::unexpected(MitError::layout(fmt::format("invalid index header for {}", shown)));
    p.bits = p.block[8] % 64;
    p.entries = read_le(p.block + 10, 6);
    for (std::uint64_t i = 0; i < p.n; ++i) p.positions.push_back(static_cast<std::uint32_t>(read_le(p.block + 16 + 4 * i, 4)));
    auto k = canonical_lookup_key(key, static_cast<std::uint32_t>(p.n));
    if (!k) return std::unexpected(k.error());
    p.key = encoding(*k);
    p.hash = standard_hash(p.key);
    return p;
}

// The unique probe: the matching row id, or none.
MitResult<std::optional<std::uint64_t>> probe_unique(const Probe& p, const std::string& shown) {
    const std::uint64_t g = 16 + 4 * p.n;
    const std::uint64_t slots = std::uint64_t{1} << p.bits;
    using U = unsigned __int128;
    if (U(g) + U(p.w) * slots > p.u)
        return std::unexpected(MitError::layout(fmt::format("unique index probe table for {} exceeds index size", shown)));
    ProbeSequence seq(p.hash, p.bits);
    while (auto s = seq.next()) {
        const std::uint8_t* slot = p.block + g + *s * p.w;
        if (all_ff(slot, p.w)) return std::optional<std::uint64_t>{};
        const std::uint64_t r = read_le(slot, p.w);
        auto range = unique_key_data_range(p.block, p.u, slots, p.w, p.entries, g, r);
        if (!range) return std::unexpected(range.error());
        const std::uint64_t len = range->second - range->first;
        if (len == p.key.size() && std::equal(p.key.begin(), p.key.end(), p.block + range->first))
            return std::optional<std::uint64_t>(r);
    }
    return std::optional<std::uint64_t>{};
}

MitResult<std::vector<std::uint64_t>> probe_non_unique(const MultiIndexTable_& t, const Probe& p,
                                                       const std::string& shown) {
    const std::uint64_t head = 16 + 4 * p.n;
    if (head >= p.u)
        return std::unexpected(
            MitError::layout(fmt::format("non-unique index for {} is missing posting offset size", shown)));
    const std::uint64_t s = p.block[head];
    if (s != 1 && s != 2 && s != 4 && s != 8)
        return std::unexpected(MitError::layout(fmt::format("invalid posting offset size for {}", shown)));
    const std::uint64_t m = head + 1;
    const std::uint64_t slots = std::uint64_t{1} << p.bits;
    using U = unsigned __int128;
    if (U(m) + U(s) * slots > p.u)
        return std::unexpected(
            MitError::layout(fmt::format("non-unique index probe table for {} exceeds index size", shown)));
    auto rows = rows_of(t);
    const std::uint64_t row_count = rows ? rows->length() : 0;
    ProbeSequence seq(p.hash, p.bits);
    while (auto at = seq.next()) {
        const std::uint8_t* slot = p.block + m + *at * s;
        if (all_ff(slot, s)) return std::vector<std::uint64_t>{};
        const std::uint64_t off = read_le(slot, s);
        if (U(p.u) < U(off) + p.w + 12)
            return std::unexpected(MitError::layout(fmt::format("posting list offset for {} points outside index", shown)));
        const std::uint64_t x = read_le(p.block + off, 6);
        if (x < p.w + 12 || U(off) + x > p.u)
            return std::unexpected(MitError::layout(fmt::format("invalid posting list size for {}", shown)));
        const std::uint64_t representative = read_le(p.block + off + 6, p.w);
        if (representative >= row_count) continue;
        // A stored column position beyond the row counts as a mismatch.
        auto k = canonical_key_bytes(*rows, representative, p.positions);
        if (!k) return std::unexpected(k.error());
        if (!*k || **k != p.key) continue;
        const std::uint64_t count = read_le(p.block + off + 6 + p.w, 6);
        if (U(x) < U(p.w) + 12 + U(count) * p.w)
            return std::unexpected(
                MitError::layout(fmt::format("posting list row ids for {} exceed posting list size", shown)));
        std::vector<std::uint64_t> out;
        out.reserve(count);
        for (std::uint64_t j = 0; j < count; ++j) out.push_back(read_le(p.block + off + 12 + p.w + j * p.w, p.w));
        return out;
    }
    return std::vector<std::uint64_t>{};
}

}  // namespace

MitResult<std::vector<std::uint64_t>> mit_matching_row_ids_by_index(const MultiIndexTable_& t,
                                                                     const IndexSelector& selector, const Any0_& key) {
    auto p = open_block(t, selector, key);
    if (!p) return std::unexpected(p.error());
    const std::string shown = selector_display(selector);
    if (p->code == 3) {
        auto r = probe_unique(*p, shown);
        if (!r) return std::unexpected(r.error());
        if (!*r) return std::vector<std::uint64_t>{};
        return std::vector<std::uint64_t>{**r};
    }
    if (p->code == 2) return probe_non_unique(t, *p, shown);
    return std::unexpected(MitError::layout(fmt::format("unknown index kind code {} for {}", p->code, shown)));
}

MitResult<std::optional<std::uint64_t>> mit_row_id_by(const MultiIndexTable_& t, const IndexSelector& selector,
                                                      const Any0_& key) {
    auto p = open_block(t, selector, key);
    if (!p) return std::unexpected(p.error());
    if (p->code == 3) return probe_unique(*p, selector_display(selector));
    auto ids = mit_matching_row_ids_by_index(t, selector, key);
    if (!ids) return std::unexpected(ids.error());
    if (ids->empty()) return std::optional<std::uint64_t>{};
    return std::optional<std::uint64_t>((*ids)[0]);
}

std::optional<std::vector<Any0_>> mit_row_values(const MultiIndexTable_& t, std::uint64_t row_id) {
    auto rows = rows_of(t);
    if (!rows || row_id >= rows->length()) return std::nullopt;
    auto offset = rows->offset_at_no_alloc(row_id);
    if (!offset) return std::nullopt;
    auto row = qel_value_from_pointer_no_copy(rows->data_region() + *offset).narrow<Array_>();
    if (!row) return std::nullopt;
    std::vector<Any0_> out;
    auto it = row->into_iter();
    while (auto cell = it.next()) out.push_back(*cell);
    return out;
}

namespace {

std::optional<Dict_> row_dict_with(const MultiIndexTable_& t, std::uint64_t row_id,
                                   const std::vector<std::string>& columns) {
    auto cells = mit_row_values(t, row_id);
    if (!cells || cells->size() != columns.size()) return std::nullopt;
    mem::DictMut_ d = mem::DictMut(mem::Shelf::Default);
    for (std::size_t i = 0; i < columns.size(); ++i) d = std::move(d).insert(std::string_view(columns[i]), (*cells)[i]);
    return std::move(d).freeze();
}

}  // namespace

std::optional<Dict_> mit_row_dict(const MultiIndexTable_& t, std::uint64_t row_id) {
    return row_dict_with(t, row_id, mit_columns(t));
}

std::vector<Dict_> mit_all_row_dicts(const MultiIndexTable_& t) {
    const std::vector<std::string> columns = mit_columns(t);
    std::vector<Dict_> out;
    const std::uint64_t n = mit_row_count(t);
    for (std::uint64_t r = 0; r < n; ++r)
        if (auto d = row_dict_with(t, r, columns)) out.push_back(*d);
    return out;
}

MitResult<std::vector<Dict_>> mit_row_dicts_by(const MultiIndexTable_& t, const IndexSelector& selector,
                                               const Any0_& key) {
    auto ids = mit_matching_row_ids_by_index(t, selector, key);
    if (!ids) return std::unexpected(ids.error());
    const std::vector<std::string> columns = mit_columns(t);
    std::vector<Dict_> out;
    for (std::uint64_t r : *ids)
        if (auto d = row_dict_with(t, r, columns)) out.push_back(*d);
    return out;
}

// ---- Text form ----

std::string py_string_lit(std::string_view text) {
    std::string out = "'";
    for (char c : text) {
        if (c == '\\') out += "\\\\";
        else if (c == '\'') out += "\\'";
        else out += c;
    }
    return out + "'";
}

std::string selector_literal(const IndexSelector& selector) {
    if (selector.is_single()) return py_string_lit(selector.names.empty() ? "" : selector.names[0]);
    std::string out = "(";
    for (std::size_t i = 0; i < selector.names.size(); ++i) {
        if (i) out += ", ";
        out += py_string_lit(selector.names[i]);
    }
    return out + ")";
}

std::string indent_block(std::string_view prefix, std::string_view text) {
    std::string out;
    std::size_t from = 0;
    bool first = true;
    while (from < text.size()) {
        std::size_t end = text.find('\n', from);
        std::string_view line = text.substr(from, end == std::string_view::npos ? std::string_view::npos : end - from);
        if (!line.empty() && line.back() == '\r' && end != std::string_view::npos) line.remove_suffix(1);
        if (!first) out += '\n';
        first = false;
        out += prefix;
        out += line;
        if (end == std::string_view::npos) break;
        from = end + 1;
    }
    return out;
}

std::pair<std::string, bool> mit_pretty_print(const MultiIndexTable_& t, std::size_t indent) {
    const std::string outer(indent, ' '), inner(indent + 2, ' '), item(indent + 4, ' ');
    auto join = [](const std::vector<std::string>& lines) {
        std::string out;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (i) out += '\n';
            out += lines[i];
        }
        return out;
    };
    std::vector<std::string> columns;
    for (const std::string& c : mit_columns(t)) columns.push_back(item + py_string_lit(c) + ",");
    std::vector<std::string> indexes;
    for (const IndexSpec& s : mit_index_specs(t))
        indexes.push_back(item + selector_literal(s.selector) + ": " + py_string_lit(index_kind_text(s.kind)) + ",");
    const std::vector<Dict_> dicts = mit_all_row_dicts(t);
    const std::vector<std::string> rows = multi_index_table_row_texts(dicts, indent);
    std::string out = outer + "MultiIndexTable(\n";
    out += inner + "columns=[\n" + join(columns) + "\n" + inner + "],\n";
    out += inner + "indexes={\n" + join(indexes) + "\n" + inner + "},\n";
    out += inner + "rows=[\n" + join(rows) + "\n" + inner + "],\n";
    out += outer + ")";
    return {out, true};
}

}  // namespace qel::layout_types
