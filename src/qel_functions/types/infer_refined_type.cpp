#include "qel_functions/types/infer_refined_type.hpp"

#include <string>
#include <utility>
#include <vector>

#include "kit/panic.hpp"
#include "layout_types/container_walkers.hpp"
#include "layout_types/entity_fields.hpp"
#include "qel_functions/types/primary_type.hpp"
#include "union_types/type_definitions.hpp"
#include "various/memory/builders.hpp"

namespace qel::qel_functions::types {

using layout_types::Any0_;
using layout_types::Any0Variant;
using layout_types::Type_;
namespace ut = union_types;
namespace mem = various::memory;

namespace {

Type_ layout_type_of(const Any0_& value) { return layout_type(value); }

Type_ token_type(std::uint8_t header, const std::uint8_t* token) {
    const std::uint8_t enc[6] = {header, token[0], token[1], token[2], token[3], token[4]};
    return *layout_types::qel_value_from_pointer(enc).to_Type();
}

// The distinct inferred types of the elements, in the order first met; two types are the same
// when they print the same.
template <class It>
std::vector<Type_> distinct_element_types(It it) {
    std::vector<Type_> types;
    std::vector<std::string> printed;
    while (auto e = it.next()) {
        const Type_ t = infer_refined_type(*e);
        std::string text = layout_types::to_any0(t).repr();
        bool seen = false;
        for (const auto& p : printed) seen = seen || p == text;
        if (seen) continue;
        printed.push_back(std::move(text));
        types.push_back(t);
    }
    return types;
}

// One type for several: the union of them, members in order (a union member is not flattened).
Type_ one_type(const std::vector<Type_>& types) {
    if (types.size() == 1) return types[0];
    return *Any0_::from(layout_types::UnionType_::new_(types.data(), types.size())).to_Type();
}

Type_ as_type(const auto& handle) { return *Any0_::from(handle).to_Type(); }

Type_ array_rule(const layout_types::Array_& array) {
    const auto types = distinct_element_types(array.into_iter());
    if (types.empty()) return ut::Array();
    return as_type(layout_types::RefinedArray_::new_(one_type(types)));
}

Type_ set_rule(const layout_types::Set_& set) {
    const auto types = distinct_element_types(layout_types::set_elements(set));
    if (types.empty()) return ut::Set();
    return as_type(layout_types::RefinedSet_::new_(one_type(types)));
}

bool ends_with(const Any0_& key, char c) {
    const auto s = key.narrow<layout_types::String_>();
    if (!s) return false;
    const std::string_view text = s->as_str();
    return !text.empty() && text.back() == c;
}

// A multiary field's value in the field-dict convention: an array or a set holding one type (the
// union of the element types, `Any` when there are none). None for another kind of value.
std::optional<Any0_> multiary_field_type(const Any0_& value) {
    const bool is_set = value.narrow<layout_types::Set_>().has_value();
    std::vector<Type_> types;
    if (const auto array = value.narrow<layout_types::Array_>()) types = distinct_element_types(array->into_iter());
    else if (is_set) types = distinct_element_types(layout_types::set_elements(*value.narrow<layout_types::Set_>()));
    else return std::nullopt;
    const Type_ t = types.empty() ? ut::Any() : one_type(types);
    if (is_set) return layout_types::to_any0(mem::SetMut(mem::Shelf::Default).insert(layout_types::to_any0(t)).freeze());
    return layout_types::to_any0(mem::ArrayMut(mem::Shelf::Default).append(layout_types::to_any0(t)).freeze());
}

// The field dict of a refined schema from a value's fields: text keys only; a key ending in "_"
// must hold an array or a set. None when the fields cannot be described so.
std::optional<layout_types::Dict_> extract_fields(const layout_types::Dict_& fields) {
    // Every field type is inferred (and written) before the dict is started, so that no value
    // is written on the shelf while the dict is being built there.
    std::vector<std::pair<Any0_, Any0_>> pairs;
    auto items = fields.items();
    while (auto kv = items.next()) {
        if (!kv->first.narrow<layout_types::String_>()) return std::nullopt;
        if (ends_with(kv->first, '_')) {
            auto t = multiary_field_type(kv->second);
            if (!t) return std::nullopt;
            pairs.emplace_back(kv->first, *t);
        } else {
            pairs.emplace_back(kv->first, layout_types::to_any0(infer_refined_type(kv->second)));
        }
    }
    auto dict = mem::DictMut(mem::Shelf::Default);
    for (const auto& [k, v] : pairs) dict = std::move(dict).insert(k, v);
    return std::move(dict).freeze();
}

layout_types::Dict_ no_fields() { return mem::DictMut(mem::Shelf::Default).freeze(); }

// A dict with text keys: one field per key. Keys ending in "_" follow the multiary convention of
// entity fields (an array or a set of values); such a key over another kind of value, like a
// key that is no text, leaves the shape undescribed (`Dict`).
Type_ dict_rule(const layout_types::Dict_& dict) {
    if (dict.is_empty()) return ut::Dict();
    const auto fields = extract_fields(dict);
    if (!fields) return ut::Dict();
    auto refined = layout_types::RefinedDictB_::new_(0, *fields);
    if (!refined) panic("Failed to create RefinedDictB from dictionary shape analysis");
    return as_type(*refined);
}

Type_ entity_rule(const Any0_& value) {
    const auto entity = value.narrow<layout_types::Entity_>();
    const std::uint8_t* token = entity_type_token(value);
    const Type_ plain = token_type(30, token);
    std::uint8_t uid_specification = 1;
    switch (value.variant()) {
        case Any0Variant::EntityUnidentified:
        case Any0Variant::EntityLocalName: return plain;
        case Any0Variant::EntityUid:
        case Any0Variant::EntityUidFields: uid_specification = 2; break;
        case Any0Variant::EntitySnapshot:
        case Any0Variant::EntitySnapshotFields:
        case Any0Variant::EntitySnapshotPartialFields: uid_specification = 4; break;
        default: break;
    }
    std::optional<layout_types::Dict_> fields;
    if (const auto own = layout_types::entity_fields(*entity)) {
        fields = extract_fields(*own);
        if (!fields) return plain;
    } else {
        fields = no_fields();
    }
    auto refined = layout_types::RefinedEntityType_::new_(token, 0, uid_specification, *fields);
    if (!refined) panic("Failed to create RefinedEntityType from entity shape analysis");
    return as_type(*refined);
}

// An error: header 74/1 (without identity) or 74/2 (with a ten-byte UID), then the type token.
Type_ error_rule(const Any0_& value) {
    const auto v = value.to_bytes();
    const std::uint8_t* token = v.data() + 2;
    const Type_ plain = token_type(60, token);
    const auto fields = extract_fields(value.narrow<layout_types::Error_>()->fields());
    if (!fields) return plain;
    auto refined = layout_types::RefinedErrorType_::new_(token, 0, v[1] == 2 ? 2 : 1, *fields);
    if (!refined) panic("Failed to create RefinedErrorType from Error shape analysis");
    return as_type(*refined);
}

// An effect instance wraps an entity; only its forms with fields and without a snapshot give a
// field schema.
Type_ effect_rule(const Any0_& value) {
    const Any0_ entity = layout_types::qel_value_from_pointer_no_copy(value.to_bytes().data() + 1);
    const std::uint8_t* token = entity_type_token(entity);
    if (token == nullptr) panic_unwrap_none();
    const Type_ plain = token_type(63, token);
    const auto v = entity.variant();
    if (v != Any0Variant::EntityUnidentifiedFields && v != Any0Variant::EntityLocalNameFields &&
        v != Any0Variant::EntityUidFields)
        return plain;
    const auto fields = extract_fields(*layout_types::entity_fields(*entity.narrow<layout_types::Entity_>()));
    if (!fields) return plain;
    auto refined = layout_types::RefinedFXType_::new_(token, 0, *fields);
    if (!refined) panic("Failed to create RefinedFXType from FXInstance shape analysis");
    return as_type(*refined);
}

}  // namespace

Type_ infer_refined_type(const Any0_& value) {
    switch (value.variant()) {
        case Any0Variant::Nil:
        case Any0Variant::Bool:
        case Any0Variant::Time:
        case Any0Variant::PngImage:
        case Any0Variant::JpgImage:
        case Any0Variant::GifImage:
        case Any0Variant::WebpImage:
        case Any0Variant::SvgImage:
        case Any0Variant::ExcalidrawImage:
        case Any0Variant::MermaidDiagram:
        case Any0Variant::FlacSound:
        case Any0Variant::M4aSound:
        case Any0Variant::Mp3Sound:
        case Any0Variant::WavSound:
        case Any0Variant::AviVideo:
        case Any0Variant::MpegVideo: return layout_type_of(value);
        case Any0Variant::Float32:
        case Any0Variant::Float64: return ut::Float();
        case Any0Variant::FXInstance: return effect_rule(value);
        case Any0Variant::ErrorWithUID:
        case Any0Variant::ErrorWithoutUID: return error_rule(value);
        default: break;
    }
    if (value.narrow<layout_types::Int_>()) return ut::Int();
    if (value.narrow<layout_types::String_>()) return ut::QelString();
    if (value.narrow<layout_types::Bytes_>()) return ut::Bytes();
    if (const auto array = value.narrow<layout_types::Array_>()) return array_rule(*array);
    if (const auto dict = value.narrow<layout_types::Dict_>()) return dict_rule(*dict);
    if (const auto set = value.narrow<layout_types::Set_>()) return set_rule(*set);
    if (value.narrow<layout_types::Entity_>()) return entity_rule(value);
    return primary_type(value);
}

}  // namespace qel::qel_functions::types
