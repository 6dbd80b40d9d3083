#include "qel_functions/types/is_a.hpp"

#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "fx/codebase_manager/compiled_method.hpp"
#include "kit/panic.hpp"
#include "layout_types/array_iterators.hpp"
#include "layout_types/container_walkers.hpp"
#include "qel_functions/types/primary_type.hpp"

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
    const Any0_ key_type = inner_type(type);
    const Any0_ value_type = inner_type(type, 2 + key_type.to_bytes().size());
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

// The fields of an entity: none for the forms without; the snapshot and hashed forms with
// fields are not read yet.
Fields entity_fields(const Any0_& value) {
    const auto v = value.to_bytes();
    switch (v[0]) {
        case 44: return fields_of_dict_at(v.data() + 6);
        case 45: return fields_of_dict_at(v.data() + 16);
        case 46: {
            const std::uint8_t* name = v.data() + 7;
            return fields_of_dict_at(name + layout_types::qel_value_from_pointer_no_copy(name).to_bytes().size());
        }
        case 89: panic("not yet implemented: field schemas of entity snapshots with fields");
        default: return {};
    }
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
            const auto v = value.to_bytes();
            if (!v.empty() && (v[0] == 101 || v[0] == 102))
                panic("not yet implemented: is_a of a graph reference against an entity type");
            return same_token(entity_type_token(value), type);
        }
        case Any0Variant::RelationType: {
            const auto v = value.to_bytes();
            if (!v.empty() && v[0] == 101) panic("not yet implemented: is_a of a graph reference against a relation type");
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
            if (!value.narrow<layout_types::Array_>()) return false;
            panic("not yet implemented: is_a of an array against a Sequence type");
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
            return fields_match(fields_of_dict_at(layout_types::to_any0(fields).to_bytes().data()), t[7] == 1, t.data() + 9,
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
            if (!v.empty() && (v[0] == 101 || v[0] == 102))
                panic("not yet implemented: is_a of a graph reference against an entity schema");
            const auto t = type.to_bytes();
            const std::uint8_t* token = entity_type_token(value);
            if (!token || std::memcmp(token, t.data() + 2, 5) != 0) return false;
            if (!uid_specification_allows(t[8], v[0])) return false;
            return fields_match(entity_fields(value), t[7] == 1, t.data() + 9,
                                "internal error: entered unreachable code");
        }
        case Any0Variant::ZExpression:
        case Any0Variant::RefinedGraphType:
            panic("not yet implemented: is_a for the type " + layout_types::debug_form(type));
        default:
            return note_and_false(value, type);
    }
}

}  // namespace qel::qel_functions::types

QEL_COMPILED_METHOD(is_a, a59d77c2b87bf669e4c6, 42e377bd27d8d1ad8d34, Bool_, (Any0_, lhs), (Type_, rhs)) {
    return qel::layout_types::Bool_::from_native(qel::qel_functions::types::is_a(lhs, qel::layout_types::to_any0(rhs)));
}
