#include "qel_functions/types/graph_is_a.hpp"

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "fx/type_store_manager/relation_types.hpp"
#include "kit/panic.hpp"
#include "layout_types/array_iterators.hpp"
#include "layout_types/refined_graph_type.hpp"
#include "qel_functions/types/is_a.hpp"

namespace qel::qel_functions::types {

using layout_types::Any0_;
using layout_types::Any0Variant;
using layout_types::GRef;

namespace {

bool is_entity_atom(std::uint8_t code) { return code == 110 || code == 33; }

// A far end of a field against a field's type. Entity nodes are answered from the graph itself,
// so a graph that is not in the store can still be tested; other nodes by their value.
bool end_is_a(const GRef& end, const Any0_& type) {
    const auto t = type.to_bytes();
    switch (type.variant()) {
        case Any0Variant::EntityType:
            return is_entity_atom(end.code()) && std::memcmp(end.graph + end.offset + 1, t.data() + 1, 5) == 0;
        case Any0Variant::RefinedEntityType:
            return is_entity_atom(end.code()) && graph_node_is_a_entity_schema(end, t.data());
        case Any0Variant::UnionType: {
            const auto members = layout_types::qel_value_from_pointer_no_copy(t.data() + 1).narrow<layout_types::Array_>();
            if (!members) panic("Expected a Type");
            auto it = members->into_iter();
            while (auto m = it.next())
                if (end_is_a(end, *m)) return true;
            return false;
        }
        default: {
            const Any0_ view = end.semantic_view();
            return is_a(view, type);
        }
    }
}

}  // namespace

bool graph_node_is_a_entity_schema(const GRef& node, const std::uint8_t* t) {
    if (!is_entity_atom(node.code()) || std::memcmp(node.graph + node.offset + 1, t + 2, 5) != 0) return false;
    const std::uint8_t spec = t[8];
    const bool uid = node.code() == 33;
    switch (spec) {
        case 1: break;
        case 2:
        case 6:
            if (!uid) return false;
            break;
        case 3:
        case 7:
            if (uid) return false;
            break;
        case 4: return false;  // a graph keeps no snapshots
        case 5: break;
        default: panic("💥 Invalid uid_specification flag value: " + std::to_string(spec));
    }
    const bool open = t[7] == 1;
    const std::vector<GRef> rels = node.out_rels_all();
    std::vector<bool> consumed(rels.size(), false);
    const auto list = layout_types::qel_value_from_pointer_no_copy(t + 9).narrow<layout_types::Array_>();
    if (!list) panic_unwrap_none();
    auto it = list->into_iter();
    while (auto d = it.next()) {
        const auto parts = d->narrow<layout_types::Array_>();
        if (!parts) panic_unwrap_none();
        auto p = parts->into_iter();
        const auto arity = p.next(), name = p.next(), type = p.next();
        if (!arity || !name || !type) panic_unwrap_none();
        const auto text = name->narrow<layout_types::String_>();
        const auto code = arity->to_bytes();
        if (!text || !type->to_Type() || code.size() != 2 || code[0] != 9) panic_unwrap_none();
        // A name the relation store has no token for names no relation of the graph.
        std::vector<GRef> ends;
        if (const auto token = fx::type_store_manager::get_or_generate_rt_encoding(text->as_str())) {
            for (std::size_t i = 0; i < rels.size(); ++i)
                if (std::memcmp(rels[i].graph + rels[i].offset + 1, token->data(), 5) == 0) {
                    consumed[i] = true;
                    ends.push_back(rels[i].relation_target());
                }
        }
        switch (code[1]) {
            case 1:
                if (ends.size() != 1 || !end_is_a(ends[0], *type)) return false;
                break;
            case 2:
                if (ends.size() > 1 || (ends.size() == 1 && !end_is_a(ends[0], *type))) return false;
                break;
            case 3:
            case 4: {
                if (ends.size() == 1)
                    if (auto elements = ends[0].to_list()) ends = std::move(*elements);
                for (const GRef& e : ends)
                    if (!end_is_a(e, *type)) return false;
                break;
            }
            default: panic("internal error: entered unreachable code: Invalid field arity flag");
        }
    }
    if (!open)
        for (bool c : consumed)
            if (!c) return false;
    return true;
}

bool graph1_matches_refined_type(const std::uint8_t* graph, const Any0_& schema) {
    const auto s = schema.to_bytes();
    const bool open = s[2] == 1;
    const auto entries = layout_types::qel_value_from_pointer_no_copy(s.data() + 3).narrow<layout_types::Array_>();
    if (!entries) panic("RefinedGraphType entity_schemas must be an Array");
    // (token, schema bytes) per entry; a bare entity type stands for a closed fieldless schema
    // that admits every identity case.
    struct Entry {
        std::array<std::uint8_t, 5> token;
        std::vector<std::uint8_t> schema;
    };
    std::vector<Entry> normalized;
    auto it = entries->into_iter();
    while (auto e = it.next()) {
        if (!e->to_Type()) panic("RefinedGraphType entity schemas must be Types");
        const auto base = layout_types::base_entity_type(*e);
        if (!base) panic("RefinedGraphType entity schemas were validated at construction");
        Entry entry;
        std::memcpy(entry.token.data(), base->bytes.data() + 1, 5);
        if (e->variant() == Any0Variant::RefinedEntityType) {
            const auto b = e->to_bytes();
            entry.schema.assign(b.begin(), b.end());
        } else {
            entry.schema = {66, 1};
            entry.schema.insert(entry.schema.end(), entry.token.begin(), entry.token.end());
            entry.schema.insert(entry.schema.end(), {0, 1, 40, 0});
        }
        normalized.push_back(std::move(entry));
    }
    layout_types::Offset offset = 41;
    while (graph[offset] != 0) {
        const std::uint8_t code = graph[offset];
        const std::uint64_t size = layout_types::block_size(graph, offset);
        if (is_entity_atom(code)) {
            const Entry* found = nullptr;
            for (const auto& entry : normalized)
                if (std::memcmp(entry.token.data(), graph + offset + 1, 5) == 0) {
                    found = &entry;
                    break;
                }
            if (!found) {
                if (!open) return false;
            } else if (!graph_node_is_a_entity_schema(GRef{graph, offset}, found->schema.data())) {
                return false;
            }
        }
        offset += size;
    }
    return true;
}

}  // namespace qel::qel_functions::types
