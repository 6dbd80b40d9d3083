// `infer_graph_schema`: the closed Graph schema that describes graph-shaped data. One walk over a
// Graph1's blocks; each entity's outgoing relations are grouped by relation type into fields,
// and the fields of all instances of a type are merged.
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "fx/codebase_manager/compiled_method.hpp"
#include "fx/type_store_manager/type_names.hpp"
#include "kit/debug_text.hpp"
#include "kit/panic.hpp"
#include "layout_types/array_iterators.hpp"
#include "layout_types/graph1.hpp"
#include "layout_types/refined_graph_type.hpp"
#include "qel_functions/types/primary_type.hpp"
#include "qel_functions/types/type_operations.hpp"
#include "various/memory/builders.hpp"

namespace qel::qel_functions::types {

using layout_types::Any0_;
using layout_types::GRef;
using layout_types::Type_;
namespace lt = layout_types;
namespace mem = various::memory;

namespace {

bool is_entity_atom(std::uint8_t code) { return code == 110 || code == 33; }

std::vector<std::uint8_t> bytes_of(const Type_& t) {
    const Any0_ a = lt::to_any0(t);
    const auto b = a.to_bytes();
    return {b.begin(), b.end()};
}

Type_ bare_list_type() { return *Any0_::from(lt::LayoutTypeHeader2Byte_::from_raw(47, 1, 66, 9)).to_Type(); }

bool is_listed(const Type_& t) {
    const auto b = bytes_of(t);
    return b.size() > 2 && b[0] == 66 && b[1] == 9;
}

bool is_bare_list(const Type_& t) { return bytes_of(t) == std::vector<std::uint8_t>{47, 1, 66, 9}; }

Type_ element_of(const Type_& listed) {
    const auto b = bytes_of(listed);
    return *lt::qel_value_from_pointer(b.data() + 2).to_Type();
}

Type_ listed(const Type_& element) { return *Any0_::from(lt::EmbeddedList_::new_(element)).to_Type(); }

Type_ joined(const Type_& a, const Type_& b) { return *Any0_::from(type_union(a, b)).to_Type(); }

// Two observed types as one: lists join their element types, a bare list gives way to a listed
// one, anything else goes through the type union.
Type_ merge(const Type_& a, const Type_& b) {
    if (is_listed(b) && is_bare_list(a)) return b;
    if (is_listed(a) && is_bare_list(b)) return a;
    if (is_listed(a) && is_listed(b)) return listed(joined(element_of(a), element_of(b)));
    return joined(a, b);
}

Type_ token_type(std::uint8_t header, const std::uint8_t* token) {
    const std::uint8_t enc[6] = {header, token[0], token[1], token[2], token[3], token[4]};
    return *lt::qel_value_from_pointer(enc).to_Type();
}

Type_ type_of_gref(const GRef& node) {
    const std::uint8_t code = node.code();
    if (code == 126) {
        const auto elements = node.to_list();
        if (!elements || elements->empty()) return bare_list_type();
        Type_ t = type_of_gref((*elements)[0]);
        for (std::size_t i = 1; i < elements->size(); ++i) t = joined(t, type_of_gref((*elements)[i]));
        return listed(t);
    }
    if (is_entity_atom(code)) return token_type(30, node.graph + node.offset + 1);
    if (code == 120) panic("not yet implemented: in GRef::primary_type  hit relation case");
    return primary_type(node.semantic_view());
}

using RelationKey = std::array<std::uint8_t, 6>;

struct FieldConstraints {
    RelationKey relation;
    bool optional;
    bool many;
    bool ordered;
    Type_ type;
};

struct Record {
    std::array<std::uint8_t, 5> token;
    std::vector<FieldConstraints> fields;
    bool all_have_uid;
    bool some_have_uid;
};

// The groups of one entity node: one per relation type, in the order of the relation types'
// encodings.
std::vector<FieldConstraints> groups_of(const GRef& node, bool by_relation_only) {
    struct Pair {
        RelationKey relation;
        std::vector<std::uint8_t> target_bytes;
        Type_ target;
    };
    std::vector<Pair> pairs;
    for (const GRef& rel : node.out_rels_all()) {
        Pair p{};
        p.relation[0] = 31;
        std::memcpy(p.relation.data() + 1, rel.graph + rel.offset + 1, 5);
        p.target = type_of_gref(rel.relation_target());
        p.target_bytes = bytes_of(p.target);
        pairs.push_back(std::move(p));
    }
    // The older inference keeps a relation type's pairs in edge-list order.
    std::stable_sort(pairs.begin(), pairs.end(), [&](const Pair& a, const Pair& b) {
        if (a.relation != b.relation) return a.relation < b.relation;
        return !by_relation_only && a.target_bytes < b.target_bytes;
    });
    std::vector<FieldConstraints> out;
    for (std::size_t i = 0; i < pairs.size();) {
        std::size_t j = i + 1;
        Type_ t = pairs[i].target;
        while (j < pairs.size() && pairs[j].relation == pairs[i].relation) t = merge(t, pairs[j++].target);
        const bool single = j - i == 1;
        const bool is_list = is_listed(t);
        out.push_back(FieldConstraints{pairs[i].relation, false, !single || is_list, single && is_list,
                                       is_list ? element_of(t) : t});
        i = j;
    }
    return out;
}

void accumulate(std::vector<Record>& records, const GRef& node, bool by_relation_only) {
    const std::uint8_t* token = node.graph + node.offset + 1;
    const bool uid = node.code() == 33;
    const auto groups = groups_of(node, by_relation_only);
    Record* record = nullptr;
    for (auto& r : records)
        if (std::memcmp(r.token.data(), token, 5) == 0) record = &r;
    if (!record) {
        Record r{};
        std::memcpy(r.token.data(), token, 5);
        r.fields = groups;
        r.all_have_uid = r.some_have_uid = uid;
        records.push_back(std::move(r));
        return;
    }
    if (!uid) record->all_have_uid = false;
    if (uid) record->some_have_uid = true;
    for (const auto& g : groups) {
        auto it = std::find_if(record->fields.begin(), record->fields.end(),
                               [&](const FieldConstraints& f) { return f.relation == g.relation; });
        if (it == record->fields.end()) {
            FieldConstraints f = g;
            f.optional = true;
            const auto at = std::lower_bound(record->fields.begin(), record->fields.end(), g.relation,
                                             [](const FieldConstraints& x, const RelationKey& k) { return x.relation < k; });
            record->fields.insert(at, f);
        } else {
            it->type = merge(it->type, g.type);
            if (g.many) it->many = true;
            if (!g.ordered) it->ordered = false;
        }
    }
    for (auto& f : record->fields) {
        const bool present = std::any_of(groups.begin(), groups.end(),
                                         [&](const FieldConstraints& g) { return g.relation == f.relation; });
        if (!present && !f.many) f.optional = true;
    }
}

std::string sort_name(const std::array<std::uint8_t, 5>& token) {
    fx::type_store_manager::EntityTypeToken t{};
    std::memcpy(t.data(), token.data(), 5);
    auto name = fx::type_store_manager::entity_type_name_text(t);
    return name ? *name : std::string();
}

Any0_ entry_of(const Record& r) {
    if (r.fields.empty()) return lt::to_any0(token_type(30, r.token.data()));
    // Keys and wrapped values are all written before the dict is started on the same shelf.
    std::vector<std::pair<Any0_, Any0_>> pairs;
    for (const auto& f : r.fields) {
        fx::type_store_manager::RelationTypeToken t{};
        std::memcpy(t.data(), f.relation.data() + 1, 5);
        auto name = fx::type_store_manager::get_relation_type_name(t);
        if (!name) panic("could not get relation type name: " + lt::debug_form(Any0_::from(name.error())));
        const Any0_ type = lt::to_any0(f.type);
        if (f.many && f.ordered)
            pairs.emplace_back(lt::to_any0(lt::String_::new_(*name + "_")),
                               lt::to_any0(mem::ArrayMut(mem::Shelf::Default).append(type).freeze()));
        else if (f.many)
            pairs.emplace_back(lt::to_any0(lt::String_::new_(*name + "_")),
                               lt::to_any0(mem::SetMut(mem::Shelf::Default).insert(type).freeze()));
        else if (f.optional)
            pairs.emplace_back(lt::to_any0(lt::String_::new_(*name + "?")), type);
        else
            pairs.emplace_back(lt::to_any0(lt::String_::new_(*name)), type);
    }
    auto dict = mem::DictMut(mem::Shelf::Default);
    for (const auto& [k, v] : pairs) dict = std::move(dict).insert(k, v);
    const auto fields = std::move(dict).freeze();
    const std::uint8_t spec = r.all_have_uid ? 2 : r.some_have_uid ? 1 : 3;
    auto schema = lt::RefinedEntityType_::new_(r.token.data(), 0, spec, fields);
    if (!schema) panic("could not decode field type: " + kit::debug_str(schema.error()));
    return Any0_::from(*schema);
}

std::vector<Any0_> inferred_entries(const std::uint8_t* graph, bool by_relation_only) {
    std::vector<Record> records;
    for (lt::Offset offset = 41; graph[offset] != 0; offset += lt::block_size(graph, offset))
        if (is_entity_atom(graph[offset])) accumulate(records, GRef{graph, offset}, by_relation_only);
    std::vector<std::pair<std::string, const Record*>> named;
    for (const auto& r : records) named.emplace_back(sort_name(r.token), &r);
    std::stable_sort(named.begin(), named.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<Any0_> entries;
    for (const auto& [name, r] : named) entries.push_back(entry_of(*r));
    return entries;
}

}  // namespace

lt::RefinedGraphType_ infer_graph_schema(const std::uint8_t* graph) {
    const auto entries = inferred_entries(graph, false);
    auto schema = lt::RefinedGraphType_::new_(0, entries);
    if (!schema) panic("inferred schemas must form a valid Graph schema: " + kit::debug_str(schema.error()));
    return *schema;
}

// The older form: the entries as a plain set, and a warning on every call.
lt::Set_ infer_schema(const std::uint8_t* graph) {
    const auto entries = inferred_entries(graph, true);
    auto set = mem::SetMut(mem::Shelf::Default);
    for (const auto& e : entries) set = std::move(set).insert(e);
    return std::move(set).freeze();
}

void warn_infer_schema_deprecated() {
    static constexpr std::string_view kLine =
        "\u26a0\ufe0f  Deprecation warning: `infer_schema` is deprecated; use `infer_graph_schema` instead.\n";
    std::fwrite(kLine.data(), 1, kLine.size(), stderr);
    std::fflush(stderr);
}

lt::RefinedGraphType_ infer_graph_schema_of_values(std::span<const Any0_> values, const char* refusal) {
    auto graph = lt::new_graph1(values);
    if (!graph) panic(std::string(refusal) + ": " + kit::debug_str(graph.error()));
    const Any0_ g = Any0_::from(*graph);
    return infer_graph_schema(g.to_bytes().data());
}

}  // namespace qel::qel_functions::types

namespace qt = qel::qel_functions::types;

namespace {

qel::layout_types::RefinedGraphType_ of_entity(const qel::layout_types::Any0_& entity) {
    return qt::infer_graph_schema_of_values(std::span<const qel::layout_types::Any0_>(&entity, 1),
                                            "an entity value must be accepted by Graph([...])");
}

}  // namespace

QEL_COMPILED_METHOD(infer_graph_schema, 3f1238eed47bb566968b, 5e6105104362e8c94dcd, RefinedGraphType_,
                    (Graph1_, data_flow_arg)) {
    const auto g = qel::layout_types::Any0_::from(data_flow_arg);
    return qt::infer_graph_schema(g.to_bytes().data());
}

QEL_COMPILED_METHOD(infer_graph_schema, 3f1238eed47bb566968b, 840642def7aac68c86d4, RefinedGraphType_,
                    (Array_, data_flow_arg)) {
    std::vector<qel::layout_types::Any0_> values;
    auto it = data_flow_arg.into_iter();
    while (auto e = it.next()) values.push_back(*e);
    return qt::infer_graph_schema_of_values(values,
                                            "infer_graph_schema(Array): all values must be accepted by Graph([...])");
}

QEL_COMPILED_METHOD(infer_graph_schema, 3f1238eed47bb566968b, c35327669580cb9b10f8, RefinedGraphType_,
                    (EntityUnidentified_, data_flow_arg)) {
    return of_entity(qel::layout_types::Any0_::from(data_flow_arg));
}

QEL_COMPILED_METHOD(infer_graph_schema, 3f1238eed47bb566968b, c8166af38b20b0d6cdc2, RefinedGraphType_,
                    (EntityUnidentifiedFields_, data_flow_arg)) {
    return of_entity(qel::layout_types::Any0_::from(data_flow_arg));
}

QEL_COMPILED_METHOD(infer_graph_schema, 3f1238eed47bb566968b, e1f9a2e1713cca201f75, RefinedGraphType_,
                    (EntityLocalName_, data_flow_arg)) {
    return of_entity(qel::layout_types::Any0_::from(data_flow_arg));
}

QEL_COMPILED_METHOD(infer_graph_schema, 3f1238eed47bb566968b, aa17abe912b29e5c08de, RefinedGraphType_,
                    (EntityLocalNameFields_, data_flow_arg)) {
    return of_entity(qel::layout_types::Any0_::from(data_flow_arg));
}

QEL_COMPILED_METHOD(infer_graph_schema, 3f1238eed47bb566968b, 62ba977bbfd3c41306e0, RefinedGraphType_,
                    (EntityUid_, data_flow_arg)) {
    return of_entity(qel::layout_types::Any0_::from(data_flow_arg));
}

QEL_COMPILED_METHOD(infer_graph_schema, 3f1238eed47bb566968b, e55a334ca2f1026a00a6, RefinedGraphType_,
                    (EntityUidFields_, data_flow_arg)) {
    return of_entity(qel::layout_types::Any0_::from(data_flow_arg));
}

QEL_COMPILED_METHOD(infer_graph_schema, 3f1238eed47bb566968b, 10c23931f8f4746b3d27, RefinedGraphType_,
                    (EntitySnapshot_, data_flow_arg)) {
    return of_entity(qel::layout_types::Any0_::from(data_flow_arg));
}

QEL_COMPILED_METHOD(infer_schema, 1dfa133eda9eb82a3363, 2cc4c17fcbf55628a933, Set_, (Graph1_, g)) {
    qt::warn_infer_schema_deprecated();
    const auto value = qel::layout_types::Any0_::from(g);
    return qt::infer_schema(value.to_bytes().data());
}

QEL_COMPILED_METHOD(infer_schema, 1dfa133eda9eb82a3363, e647c7a59b14c0518ccf, Set_, (RODezivDatabaseState_, g)) {
    qt::warn_infer_schema_deprecated();
    (void)g;
    qel::panic("not yet implemented: infer_rodeziv_schema");
}
