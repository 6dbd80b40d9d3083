#include "qel_functions/types/is_a.hpp"

#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "fx/codebase_manager/compiled_method.hpp"
#include "kit/panic.hpp"
#include "layout_types/string_patterns.hpp"
#include "layout_types/array_iterators.hpp"
#include "layout_types/container_walkers.hpp"
#include "layout_types/entity_fields.hpp"
#include "layout_types/header_codes.hpp"
#include "qel_functions/types/graph_is_a.hpp"
#include "qel_functions/types/primary_type.hpp"
#include "various/pending_services.hpp"

namespace qel::qel_functions::types {

using layout_types::Any0_;
using layout_types::Any0Variant;

namespace {

// Every member of a union or intersection must be a type; the member array follows the header.
template <class F>
bool each_member(const Any0_& type, F&& test) {
    const std::uint8_t* p = *type.ptr_to_data();
    const auto members = layout_types::qel_value_from_pointer_no_copy(p + 1).narrow<layout_types::Array_>();
    if (!members) panic("Expected a Type");
    auto it = members->into_iter();
    while (auto m = it.next()) {
        if (!m->to_Type()) panic("Expected a Type");
        if (!test(*m)) return false;
    }
    return true;
}

// Six bytes of a typed token (header and five bytes) against the type's six bytes.
bool same_token(const std::uint8_t* token, const Any0_& type) {
    const auto t = type.to_bytes();
    return token != nullptr && t.size() >= 6 && std::memcmp(token, t.data() + 1, 5) == 0;
}

// The type token of an error value (both forms: two-byte header, then the token).
const std::uint8_t* error_token(const Any0_& value) {
    const auto v = value.to_bytes();
    return (v.size() >= 7 && v[0] == 74 && (v[1] == 1 || v[1] == 2)) ? v.data() + 2 : nullptr;
}

// An effect instance wraps an entity; its token is the wrapped entity's. The token is found
// through a handle of the entity but returned as a place in the instance's own bytes: an entity
// held inline keeps its bytes in the handle, which ends with this function.
const std::uint8_t* effect_token(const Any0_& value) {
    const auto v = value.to_bytes();
    if (v.size() < 2 || v[0] != 69) return nullptr;
    const Any0_ entity = layout_types::qel_value_from_pointer_no_copy(v.data() + 1);
    const std::uint8_t* token = entity_type_token(entity);
    if (token == nullptr) return nullptr;
    return v.data() + 1 + (token - entity.to_bytes().data());
}

// The type that follows a refined type's two-byte header; another value there is a broken type.
Any0_ inner_type(const Any0_& type, std::size_t at = 2) {
    const Any0_ inner = layout_types::qel_value_from_pointer_no_copy(type.to_bytes().data() + at);
    if (!inner.to_Type()) panic_unwrap_none();
    return inner;
}

template <class It>
bool all_elements(It it, const Any0_& t) {
    while (auto e = it.next())
        if (!is_a(*e, t)) return false;
    return true;
}

bool is_a_tuple(const Any0_& value, const Any0_& type) {
    const auto array = value.narrow<layout_types::Array_>();
    if (!array) return false;
    const auto members = layout_types::qel_value_from_pointer_no_copy(type.to_bytes().data() + 2).narrow<layout_types::Array_>();
    if (!members) panic_unwrap_none();
    std::size_t n = 0, k = 0;
    for (auto it = array->into_iter(); it.next();) ++n;
    for (auto it = members->into_iter(); it.next();) ++k;
    if (n != k) return false;
    auto e = array->into_iter();
    auto m = members->into_iter();
    while (auto x = e.next()) {
        const auto t = m.next();
        if (!t->to_Type()) panic("Expected a Type");
        if (!is_a(*x, *t)) return false;
    }
    return true;
}

bool is_a_dict_of(const Any0_& value, const Any0_& type) {
    const auto dict = value.narrow<layout_types::Dict_>();
    if (!dict) return false;
    // The key and value types are the first two members of the array after the header.
    const auto [k, val] = type.as<layout_types::RefinedDictA_>()->key_value_types();
    const Any0_ key_type = layout_types::to_any0(k), value_type = layout_types::to_any0(val);
    auto items = dict->items();
    while (auto kv = items.next())
        if (!is_a(kv->first, key_type) || !is_a(kv->second, value_type)) return false;
    return true;
}

using Fields = std::vector<std::pair<std::string, Any0_>>;

// The fields of the dict at `p` in stored order; a key that is no text is kept by its debug form
// so that a closed schema still sees it (and rejects it).
Fields fields_of_dict_at(const std::uint8_t* p) {
    Fields out;
    layout_types::IteratorItemsDict1 items(layout_types::dict_item_region_at(p));
    while (auto kv = items.next()) {
        auto key = kv->first.narrow<layout_types::String_>();
        out.emplace_back(key ? std::string(key->as_str()) : layout_types::debug_form(kv->first), kv->second);
    }
    return out;
}

// The fields of an entity: none for the forms without.
Fields entity_fields(const Any0_& value) {
    const auto entity = value.narrow<layout_types::Entity_>();
    if (!entity) return {};
    const auto dict = layout_types::entity_fields(*entity);
    if (!dict) return {};
    return fields_of_dict_at(dict->to_bytes().data());
}

// A graph reference: the graph's 32-byte hash, then the u64 offset of the referenced block. The
// graph must be in the store; `what` names the rule in the panic of a missing graph.
const std::uint8_t* referenced_block(const Any0_& ref, std::optional<various::LoadedGraph>& graph, const char* what) {
    const auto v = ref.to_bytes();
    graph = various::load_graph(std::span<const std::uint8_t, 32>(v.data() + 1, 32));
    if (!graph)
        panic(std::string("💥💥💥 Graph was not found in graph store when running 'is_a'; QelOp for (GraphRef, ") + what + ")");
    const std::uint64_t offset = layout_types::read_le_u64(v.data() + 33);
    if (offset + 6 > graph->buffer.size()) return nullptr;
    return graph->buffer.data() + offset;
}

// A block of the graph whose first byte is one of `kinds` and whose token is the type's.
bool graph_node_has_token(const Any0_& ref, const Any0_& type, std::initializer_list<std::uint8_t> kinds,
                          const char* what) {
    std::optional<various::LoadedGraph> graph;
    const std::uint8_t* block = referenced_block(ref, graph, what);
    if (!block) return false;
    for (std::uint8_t k : kinds)
        if (block[0] == k) return same_token(block + 1, type);
    return false;
}

// A reference into a file-backed graph database carries its entity's type token at bytes 11-15.
const std::uint8_t* graph_ref2_token(const Any0_& ref) {
    const auto v = ref.to_bytes();
    return v.size() >= 16 ? v.data() + 11 : nullptr;
}

const Any0_* field(const Fields& fields, const std::string& name) {
    for (const auto& [k, val] : fields)
        if (k == name) return &val;
    return nullptr;
}

// One rule for the four field schemas: descriptors [arity, name, type] in order; a closed schema
// also needs every key of the value (one trailing "_" removed) consumed by a descriptor.
bool fields_match(const Fields& fields, bool open, const std::uint8_t* descriptors, const char* bad_arity) {
    std::vector<std::string> keys;
    std::vector<bool> consumed;
    if (!open) {
        for (const auto& [k, val] : fields) keys.push_back(!k.empty() && k.back() == '_' ? k.substr(0, k.size() - 1) : k);
        consumed.assign(keys.size(), false);
    }
    const auto list = layout_types::qel_value_from_pointer_no_copy(descriptors).narrow<layout_types::Array_>();
    if (!list) panic_unwrap_none();
    auto it = list->into_iter();
    while (auto d = it.next()) {
        const auto parts = d->narrow<layout_types::Array_>();
        if (!parts) panic_unwrap_none();
        auto p = parts->into_iter();
        const auto arity = p.next(), name_v = p.next(), t = p.next();
        if (!arity || !name_v || !t) panic_unwrap_none();
        const auto name_s = name_v->narrow<layout_types::String_>();
        if (!name_s || !t->to_Type()) panic_unwrap_none();
        const std::string name(name_s->as_str());
        const auto code = arity->to_bytes();
        if (code.size() != 2 || code[0] != 9) panic_unwrap_none();
        if (!open)
            for (std::size_t i = 0; i < keys.size(); ++i)
                if (!consumed[i] && keys[i] == name) {
                    consumed[i] = true;
                    break;
                }
        switch (code[1]) {
            case 1: {
                const Any0_* f = field(fields, name);
                if (!f || !is_a(*f, *t)) return false;
                break;
            }
            case 2: {
                const Any0_* f = field(fields, name);
                if (f && !is_a(*f, *t)) return false;
                break;
            }
            case 3: {
                const Any0_* f = field(fields, name + "_");
                if (!f) break;
                const auto set = f->narrow<layout_types::Set_>();
                if (!set || !all_elements(layout_types::set_elements(*set), *t)) return false;
                break;
            }
            case 4: {
                const Any0_* f = field(fields, name + "_");
                if (!f) return false;
                const auto array = f->narrow<layout_types::Array_>();
                if (!array || !all_elements(array->into_iter(), *t)) return false;
                break;
            }
            default:
                panic(bad_arity);
        }
    }
    for (bool c : consumed)
        if (!c) return false;
    return true;
}

bool has_descriptors(const std::uint8_t* descriptors) {
    const auto list = layout_types::qel_value_from_pointer_no_copy(descriptors).narrow<layout_types::Array_>();
    if (!list) panic_unwrap_none();
    auto it = list->into_iter();
    return it.next().has_value();
}

// The identity cases an entity schema's `uid_specification` permits.
bool uid_specification_allows(std::uint8_t spec, std::uint8_t form) {
    const bool uid = form == 33 || form == 45, snapshot = form == 34;
    switch (spec) {
        case 1: return true;
        case 2: return uid;
        case 3: return !uid;
        case 4: return snapshot;
        case 5: return !snapshot;
        case 6: return uid || snapshot;
        case 7: return !uid && !snapshot;
        default: panic("💥 Invalid uid_specification flag value: " + std::to_string(spec));
    }
}

constexpr const char* kBadArity = "internal error: entered unreachable code: Invalid field arity flag";

bool note_and_false(const Any0_& value, const Any0_& type) {
    const std::string line = "😬 NOTE: Not sure if this is a good idea 🤔. 'is_a' is not explicitly implemented for the given "
                             "types: " +
                             layout_types::debug_form(value) + ", " + layout_types::debug_form(type) +
                             ". Returning False for now...\n";
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fflush(stdout);
    return false;
}

}  // namespace

bool is_a(const Any0_& value, const Any0_& type) {
    if (!type.to_Type()) panic("Expected a Type");
    switch (type.variant()) {
        case Any0Variant::LayoutTypeHeader1Byte: {
            // 47, 0, then the layout's one-byte header code.
            const auto v = value.to_bytes();
            return !v.empty() && v[0] == type.handle[2];
        }
        case Any0Variant::LayoutTypeHeader2Byte: {
            // 47, 1, then the family and the sub-code.
            const auto v = value.to_bytes();
            return v.size() >= 2 && v[0] == type.handle[2] && v[1] == type.handle[3];
        }
        case Any0Variant::UnionType: {
            bool found = false;
            each_member(type, [&](const Any0_& m) {
                found = is_a(value, m);
                return !found;
            });
            return found;
        }
        case Any0Variant::IntersectionType: {
            const std::uint8_t second = (*type.ptr_to_data())[1];
            if (second != 40 && second != 41)
                panic("internal error: entered unreachable code: The second byte in a IntersectionType should always "
                      "be a header code for an Array");
            return each_member(type, [&](const Any0_& m) { return is_a(value, m); });
        }
        case Any0Variant::ComplementType: {
            const Any0_ inner = layout_types::qel_value_from_pointer_no_copy(type.to_bytes().data() + 2);
            if (!inner.to_Type()) panic_unwrap_none();
            return !is_a(value, inner);
        }
        case Any0Variant::EntityType: {
            if (value.variant() == Any0Variant::GraphRef) return graph_node_has_token(value, type, {110, 33}, "EntityType");
            if (value.variant() == Any0Variant::GraphRef2) return same_token(graph_ref2_token(value), type);
            return same_token(entity_type_token(value), type);
        }
        case Any0Variant::RelationType: {
            if (value.variant() == Any0Variant::GraphRef) return graph_node_has_token(value, type, {120}, "RelationType");
            const auto v = value.to_bytes();
            return v.size() >= 6 && v[0] == 50 && same_token(v.data() + 1, type);
        }
        case Any0Variant::ErrorType:
            return same_token(error_token(value), type);
        case Any0Variant::FXType:
            return same_token(effect_token(value), type);
        case Any0Variant::OptionType:
        case Any0Variant::ResultType:
            return true;
        case Any0Variant::Subsequence:
            return false;
        case Any0Variant::Sequence: {
            // An array is an instance when the pattern takes every item.
            const auto array = value.narrow<layout_types::Array_>();
            if (!array) return false;
            const auto matched = layout_types::nibble_array(*type.as<layout_types::Sequence_>(), *array);
            return matched.parsed && matched.rest.is_empty();
        }
        case Any0Variant::RefinedArray: {
            const auto array = value.narrow<layout_types::Array_>();
            return array && all_elements(array->into_iter(), inner_type(type));
        }
        case Any0Variant::RefinedSet: {
            const auto set = value.narrow<layout_types::Set_>();
            return set && all_elements(layout_types::set_elements(*set), inner_type(type));
        }
        case Any0Variant::RefinedTuple:
            return is_a_tuple(value, type);
        case Any0Variant::RefinedDictA:
            return is_a_dict_of(value, type);
        case Any0Variant::RefinedOption:
            return value.variant() == Any0Variant::Nil || is_a(value, inner_type(type));
        case Any0Variant::RefinedResult:
            return value.narrow<layout_types::Error_>().has_value() || is_a(value, inner_type(type));
        case Any0Variant::RefinedDictB: {
            const auto dict = value.narrow<layout_types::Dict_>();
            if (!dict) return false;
            const auto t = type.to_bytes();
            return fields_match(fields_of_dict_at(value.to_bytes().data()), t[2] == 1, t.data() + 3, kBadArity);
        }
        case Any0Variant::RefinedErrorType: {
            const auto t = type.to_bytes();
            const std::uint8_t* token = error_token(value);
            if (!token || std::memcmp(token, t.data() + 2, 5) != 0) return false;
            const auto fields = value.narrow<layout_types::Error_>()->fields();
            return fields_match(fields_of_dict_at(fields.to_bytes().data()), t[7] == 1, t.data() + 9,
                                kBadArity);
        }
        case Any0Variant::RefinedFXType: {
            const auto t = type.to_bytes();
            const std::uint8_t* token = effect_token(value);
            if (!token || std::memcmp(token, t.data() + 2, 5) != 0) return false;
            const Any0_ entity = layout_types::qel_value_from_pointer_no_copy(value.to_bytes().data() + 1);
            return fields_match(entity_fields(entity), t[7] == 1, t.data() + 8, kBadArity);
        }
        case Any0Variant::RefinedEntityType: {
            const auto v = value.to_bytes();
            const auto t = type.to_bytes();
            if (value.variant() == Any0Variant::GraphRef) {
                // The node's fields are its outgoing relations, read by the graph store's node test.
                std::optional<various::LoadedGraph> graph;
                const std::uint8_t* block = referenced_block(value, graph, "EntityType");
                if (!block || (block[0] != 110 && block[0] != 33) || std::memcmp(block + 1, t.data() + 2, 5) != 0)
                    return false;
                const std::uint64_t offset = static_cast<std::uint64_t>(block - graph->buffer.data());
                return graph_node_is_a_entity_schema(layout_types::GRef{graph->buffer.data(), offset}, t.data());
            }
            if (value.variant() == Any0Variant::GraphRef2) {
                const std::uint8_t* token = graph_ref2_token(value);
                if (!token || std::memcmp(token, t.data() + 2, 5) != 0) return false;
                if (t[8] < 1 || t[8] > 7) panic("💥 Invalid uid_specification flag value: " + std::to_string(t[8]));
                // A schema that asks nothing of identity or fields needs no read of the database.
                if (t[8] == 1 && !has_descriptors(t.data() + 9)) return true;
                panic("not yet implemented: is_a of a graph database entity against an entity schema");
            }
            const std::uint8_t* token = entity_type_token(value);
            if (!token || std::memcmp(token, t.data() + 2, 5) != 0) return false;
            if (!uid_specification_allows(t[8], v[0])) return false;
            return fields_match(entity_fields(value), t[7] == 1, t.data() + 9,
                                "internal error: entered unreachable code");
        }
        case Any0Variant::RefinedGraphType: {
            // Only a Graph1 graph, or an entity made into one, can pass a graph schema.
            if (value.variant() == Any0Variant::Graph1) return graph1_matches_refined_type(value.to_bytes().data(), type);
            // An entity is tested as the graph that the graph update builds from it alone.
            if (value.narrow<layout_types::Entity_>()) panic("not yet implemented: update_graph");
            return false;
        }
        case Any0Variant::ZExpression:
            panic("not yet implemented: is_a for the type " + layout_types::debug_form(type));
        default:
            return note_and_false(value, type);
    }
}

}  // namespace qel::qel_functions::types

namespace qel::qel_functions::types::is_a_rows {
// The methods for fixed argument kinds give the general method's answers; dispatch tries them in
// the order below, the more specific first.
template <class T>
layout_types::Any0_ any_of(const T& x) noexcept {
    if constexpr (std::is_same_v<T, layout_types::Any0_>) return x;
    else if constexpr (requires { T::kVariant; }) return layout_types::Any0_::from(x);
    else return layout_types::to_any0(x);
}
template <class V, class T>
layout_types::Bool_ test(const V& val, const T& tp) {
    return layout_types::Bool_::from_native(is_a(any_of(val), any_of(tp)));
}
}  // namespace qel::qel_functions::types::is_a_rows

namespace is_a_rows = qel::qel_functions::types::is_a_rows;

QEL_COMPILED_METHOD(is_a, a59d77c2b87bf669e4c6, 3c8bb77c8177bd0c520e, Bool_, (Any0_, val), (LayoutTypeHeader1Byte_, tp)) {
    return is_a_rows::test(val, tp);
}

QEL_COMPILED_METHOD(is_a, a59d77c2b87bf669e4c6, 181d048cdef51baf5cac, Bool_, (Any0_, val), (LayoutTypeHeader2Byte_, tp)) {
    return is_a_rows::test(val, tp);
}

QEL_COMPILED_METHOD(is_a, a59d77c2b87bf669e4c6, f17b54fc5b2e3c7cd7d2, Bool_, (Any0_, val), (ZExpression_, tp)) {
    return is_a_rows::test(val, tp);
}

QEL_COMPILED_METHOD(is_a, a59d77c2b87bf669e4c6, f8a99142770b1d6f6afc, Bool_, (Array1_, val), (RefinedArray_, tp)) {
    return is_a_rows::test(val, tp);
}

QEL_COMPILED_METHOD(is_a, a59d77c2b87bf669e4c6, 738bba28372037eceeec, Bool_, (Array2_, val), (RefinedArray_, tp)) {
    return is_a_rows::test(val, tp);
}

QEL_COMPILED_METHOD(is_a, a59d77c2b87bf669e4c6, 5a11fc44f03f7ece0011, Bool_, (Array_, val), (RefinedArray_, tp)) {
    return is_a_rows::test(val, tp);
}

QEL_COMPILED_METHOD(is_a, a59d77c2b87bf669e4c6, 8b718b362f745e9b436d, Bool_, (Any0_, val), (RefinedArray_, tp)) {
    return is_a_rows::test(val, tp);
}

QEL_COMPILED_METHOD(is_a, a59d77c2b87bf669e4c6, 20576189fb07bc911ad2, Bool_, (Set1_, val), (RefinedSet_, tp)) {
    return is_a_rows::test(val, tp);
}

QEL_COMPILED_METHOD(is_a, a59d77c2b87bf669e4c6, 7a62869483c67f22e647, Bool_, (Set2_, val), (RefinedSet_, tp)) {
    return is_a_rows::test(val, tp);
}

QEL_COMPILED_METHOD(is_a, a59d77c2b87bf669e4c6, d358fcdb9fca348307eb, Bool_, (Set_, val), (RefinedSet_, tp)) {
    return is_a_rows::test(val, tp);
}

QEL_COMPILED_METHOD(is_a, a59d77c2b87bf669e4c6, e9e4b9b38dae2137a8ca, Bool_, (Any0_, val), (RefinedSet_, tp)) {
    return is_a_rows::test(val, tp);
}

QEL_COMPILED_METHOD(is_a, a59d77c2b87bf669e4c6, 9cb202e7c3791f263b5e, Bool_, (Array1_, val), (RefinedTuple_, tp)) {
    return is_a_rows::test(val, tp);
}

QEL_COMPILED_METHOD(is_a, a59d77c2b87bf669e4c6, 9aa1c703f03b8391ea9c, Bool_, (Array2_, val), (RefinedTuple_, tp)) {
    return is_a_rows::test(val, tp);
}

QEL_COMPILED_METHOD(is_a, a59d77c2b87bf669e4c6, 1bb2f4609140aea06e04, Bool_, (Array_, val), (RefinedTuple_, tp)) {
    return is_a_rows::test(val, tp);
}

QEL_COMPILED_METHOD(is_a, a59d77c2b87bf669e4c6, f6fb0fc9d72f52ed10de, Bool_, (Any0_, val), (RefinedTuple_, tp)) {
    return is_a_rows::test(val, tp);
}

QEL_COMPILED_METHOD(is_a, a59d77c2b87bf669e4c6, 77a44c53537ee4e989f7, Bool_, (Dict1_, val), (RefinedDictA_, tp)) {
    return is_a_rows::test(val, tp);
}

QEL_COMPILED_METHOD(is_a, a59d77c2b87bf669e4c6, 8ad929209e2f63927eb2, Bool_, (Dict2_, val), (RefinedDictA_, tp)) {
    return is_a_rows::test(val, tp);
}

QEL_COMPILED_METHOD(is_a, a59d77c2b87bf669e4c6, 2e49574b2f78da5c0480, Bool_, (Dict3_, val), (RefinedDictA_, tp)) {
    return is_a_rows::test(val, tp);
}

QEL_COMPILED_METHOD(is_a, a59d77c2b87bf669e4c6, 5c3a66a8b0825d2edb63, Bool_, (Dict_, val), (RefinedDictA_, tp)) {
    return is_a_rows::test(val, tp);
}

QEL_COMPILED_METHOD(is_a, a59d77c2b87bf669e4c6, ed9f6b91fc6ec9247fcb, Bool_, (Any0_, val), (RefinedDictA_, tp)) {
    return is_a_rows::test(val, tp);
}

QEL_COMPILED_METHOD(is_a, a59d77c2b87bf669e4c6, c2e5720d3fa547e61e1e, Bool_, (Dict_, val), (RefinedDictB_, tp)) {
    return is_a_rows::test(val, tp);
}

QEL_COMPILED_METHOD(is_a, a59d77c2b87bf669e4c6, 68e3825cbfbcb5634a95, Bool_, (Any0_, val), (RefinedDictB_, tp)) {
    return is_a_rows::test(val, tp);
}

QEL_COMPILED_METHOD(is_a, a59d77c2b87bf669e4c6, ee4f90a2612fe09a3ed7, Bool_, (Any0_, val), (UnionType_, tp)) {
    return is_a_rows::test(val, tp);
}

QEL_COMPILED_METHOD(is_a, a59d77c2b87bf669e4c6, 31fd97bb47df5742ce97, Bool_, (Any0_, val), (IntersectionType_, tp)) {
    return is_a_rows::test(val, tp);
}

QEL_COMPILED_METHOD(is_a, a59d77c2b87bf669e4c6, eb39d04a933c88b83999, Bool_, (Any0_, val), (ComplementType_, tp)) {
    return is_a_rows::test(val, tp);
}

QEL_COMPILED_METHOD(is_a, a59d77c2b87bf669e4c6, 4263313aa40c4990e40a, Bool_, (FXInstance_, val), (FXType_, tp)) {
    return is_a_rows::test(val, tp);
}

QEL_COMPILED_METHOD(is_a, a59d77c2b87bf669e4c6, 96d3de3d1fcb0d7292af, Bool_, (EntityUnidentified_, val), (EntityType_, tp)) {
    return is_a_rows::test(val, tp);
}

QEL_COMPILED_METHOD(is_a, a59d77c2b87bf669e4c6, b8b1b9a401be5dca941c, Bool_, (EntityUnidentifiedFields_, val), (EntityType_, tp)) {
    return is_a_rows::test(val, tp);
}

QEL_COMPILED_METHOD(is_a, a59d77c2b87bf669e4c6, 299bd995aecda2687a59, Bool_, (EntityLocalName_, val), (EntityType_, tp)) {
    return is_a_rows::test(val, tp);
}

QEL_COMPILED_METHOD(is_a, a59d77c2b87bf669e4c6, d0cdc477571fccafccc5, Bool_, (EntityLocalNameFields_, val), (EntityType_, tp)) {
    return is_a_rows::test(val, tp);
}

QEL_COMPILED_METHOD(is_a, a59d77c2b87bf669e4c6, 2ff63c4b6a44d7a08121, Bool_, (EntityUid_, val), (EntityType_, tp)) {
    return is_a_rows::test(val, tp);
}

QEL_COMPILED_METHOD(is_a, a59d77c2b87bf669e4c6, 35bb0c8b7271f1a1ea71, Bool_, (EntityUidFields_, val), (EntityType_, tp)) {
    return is_a_rows::test(val, tp);
}

QEL_COMPILED_METHOD(is_a, a59d77c2b87bf669e4c6, 2c00169c61279212402d, Bool_, (EntitySnapshot_, val), (EntityType_, tp)) {
    return is_a_rows::test(val, tp);
}

QEL_COMPILED_METHOD(is_a, a59d77c2b87bf669e4c6, 13530e96c91b1c21a217, Bool_, (Entity_, val), (EntityType_, tp)) {
    return is_a_rows::test(val, tp);
}

QEL_COMPILED_METHOD(is_a, a59d77c2b87bf669e4c6, f7863f382772031fdd62, Bool_, (Entity_, val), (RefinedEntityType_, tp)) {
    return is_a_rows::test(val, tp);
}

QEL_COMPILED_METHOD(is_a, a59d77c2b87bf669e4c6, c4b079fc9310d44360aa, Bool_, (GraphRef_, val), (RefinedEntityType_, tp)) {
    return is_a_rows::test(val, tp);
}

QEL_COMPILED_METHOD(is_a, a59d77c2b87bf669e4c6, b4625744302c22f21691, Bool_, (GraphRef_, val), (EntityType_, tp)) {
    return is_a_rows::test(val, tp);
}

QEL_COMPILED_METHOD(is_a, a59d77c2b87bf669e4c6, 0406da6ed533372bf94c, Bool_, (Any0_, val), (EntityType_, tp)) {
    return is_a_rows::test(val, tp);
}

QEL_COMPILED_METHOD(is_a, a59d77c2b87bf669e4c6, e7d339c10208f57a6552, Bool_, (FXInstance_, val), (RefinedFXType_, tp)) {
    return is_a_rows::test(val, tp);
}

QEL_COMPILED_METHOD(is_a, a59d77c2b87bf669e4c6, 99e50d67f2a42b69c5ad, Bool_, (Any0_, val), (RefinedFXType_, tp)) {
    return is_a_rows::test(val, tp);
}

QEL_COMPILED_METHOD(is_a, a59d77c2b87bf669e4c6, 7b74de3b2b183e7b91a2, Bool_, (Error_, val), (RefinedErrorType_, tp)) {
    return is_a_rows::test(val, tp);
}

QEL_COMPILED_METHOD(is_a, a59d77c2b87bf669e4c6, b28e853481dd06501aa8, Bool_, (Any0_, val), (RefinedErrorType_, tp)) {
    return is_a_rows::test(val, tp);
}

QEL_COMPILED_METHOD(is_a, a59d77c2b87bf669e4c6, ad3ad878b5a14854f439, Bool_, (RelationInstance_, val), (RelationType_, tp)) {
    return is_a_rows::test(val, tp);
}

QEL_COMPILED_METHOD(is_a, a59d77c2b87bf669e4c6, c2cc487d87414af8e422, Bool_, (GraphRef_, val), (RelationType_, tp)) {
    return is_a_rows::test(val, tp);
}

QEL_COMPILED_METHOD(is_a, a59d77c2b87bf669e4c6, 3b8f094d62aa26bdefc5, Bool_, (Any0_, val), (RelationType_, tp)) {
    return is_a_rows::test(val, tp);
}

QEL_COMPILED_METHOD(is_a, a59d77c2b87bf669e4c6, 4c3dbd2d0879b13ecdd3, Bool_, (ErrorWithUID_, val), (ErrorType_, tp)) {
    return is_a_rows::test(val, tp);
}

QEL_COMPILED_METHOD(is_a, a59d77c2b87bf669e4c6, e64e307fa1f7ebc05de2, Bool_, (ErrorWithoutUID_, val), (ErrorType_, tp)) {
    return is_a_rows::test(val, tp);
}

QEL_COMPILED_METHOD(is_a, a59d77c2b87bf669e4c6, 9452898375476e185a00, Bool_, (Error_, val), (ErrorType_, tp)) {
    return is_a_rows::test(val, tp);
}

QEL_COMPILED_METHOD(is_a, a59d77c2b87bf669e4c6, 31bbff83326cf6331986, Bool_, (Any0_, val), (ErrorType_, tp)) {
    return is_a_rows::test(val, tp);
}

QEL_COMPILED_METHOD(is_a, a59d77c2b87bf669e4c6, ad2d041fc8341856561c, Bool_, (Any0_, val), (ResultType_, tp)) {
    return is_a_rows::test(val, tp);
}

QEL_COMPILED_METHOD(is_a, a59d77c2b87bf669e4c6, 5000f3be117e5cc281e4, Bool_, (Error_, val), (RefinedResult_, tp)) {
    return is_a_rows::test(val, tp);
}

QEL_COMPILED_METHOD(is_a, a59d77c2b87bf669e4c6, aa4b7d75d7705c3a516a, Bool_, (Any0_, val), (RefinedResult_, tp)) {
    return is_a_rows::test(val, tp);
}

QEL_COMPILED_METHOD(is_a, a59d77c2b87bf669e4c6, 5cd7e4bafcee316c152b, Bool_, (Any0_, val), (OptionType_, tp)) {
    return is_a_rows::test(val, tp);
}

QEL_COMPILED_METHOD(is_a, a59d77c2b87bf669e4c6, d2e03fd64ec8cd83031b, Bool_, (Nil_, val), (RefinedOption_, tp)) {
    return is_a_rows::test(val, tp);
}

QEL_COMPILED_METHOD(is_a, a59d77c2b87bf669e4c6, 428ed49f1f106b4c4cb4, Bool_, (Any0_, val), (RefinedOption_, tp)) {
    return is_a_rows::test(val, tp);
}

// A string against a line pattern is an instance when the whole text parses as prefixed lines:
// the line matcher takes every line, and no empty line follows a final line feed. The general
// method answers such a pair with its note instead.
QEL_COMPILED_METHOD(is_a, a59d77c2b87bf669e4c6, 9b45a67c854725f1bd3e, Bool_, (String_, val), (EachLineStartsWith_, tp)) {
    const std::string_view text = val.as_str();
    const auto lines = qel::layout_types::nibble(tp, text);
    return qel::layout_types::Bool_::from_native(lines.parsed && lines.rest.empty() && !text.ends_with('\n'));
}

QEL_COMPILED_METHOD(is_a, a59d77c2b87bf669e4c6, 08a5800d84bc5e1d71c8, Bool_, (Any0_, val), (Subsequence_, tp)) {
    return is_a_rows::test(val, tp);
}

QEL_COMPILED_METHOD(is_a, a59d77c2b87bf669e4c6, 42e377bd27d8d1ad8d34, Bool_, (Any0_, lhs), (Type_, rhs)) {
    return qel::layout_types::Bool_::from_native(qel::qel_functions::types::is_a(lhs, qel::layout_types::to_any0(rhs)));
}

QEL_COMPILED_METHOD(is_a, a59d77c2b87bf669e4c6, d6eb519389d02e419442, Bool_, (Array_, val), (Sequence_, pattern)) {
    return is_a_rows::test(val, pattern);
}
