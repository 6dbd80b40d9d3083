#include "layout_types/entity_store.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cstring>

#include "layout_types/container_walkers.hpp"
#include "layout_types/element_adapters.hpp"
#include "layout_types/entity_table.hpp"
#include "various/memory/builders.hpp"

namespace qel::layout_types::entity_store {

namespace mem = various::memory;

namespace {

using K = EntityStoreError::Kind;

std::unexpected<EntityStoreError> layout_error(std::string m) {
    return std::unexpected(EntityStoreError{K::StoreLayoutRejected, std::move(m)});
}

// The entity type a table's schema names, or the table error's display text.
std::expected<EntityType_, std::string> schema_entity_type(const EntityTable_& t) {
    auto s = entity_table::schema(t);
    if (!s) return std::unexpected(s.error().display());
    return s->entity_type();
}

}  // namespace

std::string EntityStoreError::display() const {
    return (kind == K::TablesRejected ? "Invalid EntityStore tables: " : "Invalid EntityStore layout: ") + message;
}

StoreResult<EntityStore_> from_qel_values(const Dict_& tables_dict) {
    auto pairs = entity_store_pairs(tables_dict.items(), &schema_entity_type, StoreWalk::FromQelValues);
    if (!pairs) return std::unexpected(EntityStoreError{K::TablesRejected, std::move(pairs.error())});
    std::stable_sort(pairs->begin(), pairs->end(), [](const auto& a, const auto& b) { return a.first.bytes < b.first.bytes; });
    mem::DictMut_ d = mem::DictMut(mem::Shelf::Default);
    for (const auto& [type, table] : *pairs) d = std::move(d).insert(Any0_::from(type), Any0_::from(table));
    const Dict_ dict = std::move(d).freeze();
    const ValueBytes dict_bytes = dict.to_bytes();
    std::uint64_t total = 0;
    if (__builtin_add_overflow(dict_bytes.size(), std::uint64_t{8}, &total))
        return std::unexpected(EntityStoreError{K::TablesRejected, "encoded size overflow"});
    if (total >= (std::uint64_t{1} << 48))
        return std::unexpected(EntityStoreError{K::TablesRejected, "encoded store does not fit UInt48 size"});
    std::vector<std::uint8_t> head{110, 32};
    for (int i = 0; i < 6; ++i) head.push_back(static_cast<std::uint8_t>(total >> (8 * i)));
    const auto handle = mem::BufMut(mem::Shelf::FixedSize(total)).push_raw(head).push_raw(dict_bytes).freeze();
    EntityStore_ s;
    std::memcpy(s.bytes.data(), handle.data(), handle.size());
    return s;
}

StoreResult<Dict_> tables(const EntityStore_& s) {
    const ValueBytes b = s.to_bytes();
    if (b.size() < 8) return layout_error("value is shorter than fixed header");
    const bool dict_code = b.size() > 8 && (b[8] == 36 || b[8] == 37 || (b[8] == 82 && b.size() > 9 && b[9] == 3));
    if (!dict_code) return layout_error("embedded tables value is not a Dict");
    auto n = checked_size_of_value(b.subspan(8));
    if (!n || *n + 8 != b.size()) return layout_error("embedded tables size does not match store size");
    return *qel_value_from_pointer_no_copy(b.data() + 8).narrow<Dict_>();
}

StoreResult<std::optional<EntityTable_>> table(const EntityStore_& s, const EntityType_& entity_type) {
    auto dict = tables(s);
    if (!dict) return std::unexpected(dict.error());
    auto value = dict->get(Any0_::from(entity_type));
    if (!value) return std::optional<EntityTable_>{};
    auto t = value->as<EntityTable_>();
    if (!t) return layout_error(fmt::format("value for {} is not EntityTable", entity_type.pretty_print().first));
    return std::optional<EntityTable_>{*t};
}

StoreResult<std::vector<std::pair<EntityType_, EntityTable_>>> entries(const EntityStore_& s) {
    auto dict = tables(s);
    if (!dict) return std::unexpected(dict.error());
    auto pairs = entity_store_pairs(dict->items(), &schema_entity_type, StoreWalk::Entries);
    if (!pairs) return layout_error(std::move(pairs.error()));
    return std::move(*pairs);
}

std::pair<std::string, bool> pretty_print(const EntityStore_& s, std::size_t a) {
    std::vector<std::string> lines;
    if (auto e = entries(s))
        for (const auto& [type, table] : *e) {
            std::string text = entity_table::pretty_print(table, a + 4).first;
            text.erase(0, text.find_first_not_of(" \t\n"));
            lines.push_back(fmt::format("{}{}: {},", std::string(a + 4, ' '), type.pretty_print().first, text));
        }
    const std::string pad(a, ' '), inner(a + 2, ' ');
    return {fmt::format("{}EntityStore(\n{}tables={{\n{}\n{}}},\n{})", pad, inner, fmt::join(lines, "\n"), inner, pad),
            true};
}

}  // namespace qel::layout_types::entity_store
