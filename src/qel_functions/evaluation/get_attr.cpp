// get_attr: the dot of evaluated code, one operation for fields, keys, element indices, relations
// and type names.
#include "qel_functions/evaluation/get_attr.hpp"

#include <cstring>

#include <fmt/format.h>

#include "fx/codebase_manager/compiled_method.hpp"
#include "kit/panic.hpp"
#include "layout_types/array_iterators.hpp"
#include "layout_types/text_forms.hpp"
#include "qel_functions/collections/field_access.hpp"
#include "qel_functions/evaluation/get_item.hpp"
#include "qel_functions/sequences/nth.hpp"
#include "union_types/type_definitions.hpp"
#include "various/memory/builders.hpp"
#include "various/memory/error_builder.hpp"
#include "various/pending_services.hpp"

namespace qel::qel_functions::evaluation {

using layout_types::Any0_;
using layout_types::Any0Variant;
using layout_types::EntityMember;
using layout_types::String_;
namespace mem = various::memory;

namespace {

Any0_ error_value(std::string_view type, std::string_view what) {
    return Any0_::from(mem::build_error_without_uid(type, "what", what));
}

Any0_ not_implemented(const Any0_& lhs, const Any0_& rhs) {
    return error_value("MethodNotImplementedForType",
                       fmt::format("get_attr is not implemented for the given types: {}, {}", layout_types::debug_form(lhs),
                                   layout_types::debug_form(rhs)));
}

// A trailing "_" on a name of two or more bytes asks for every value of the field.
bool plural(std::string_view name) { return name.size() >= 2 && name.back() == '_'; }

String_ without_last(std::string_view name) { return String_::new_(std::string(name.substr(0, name.size() - 1))); }

bool has_fields(EntityMember form) {
    return form == EntityMember::EntityUnidentifiedFields || form == EntityMember::EntityLocalNameFields ||
           form == EntityMember::EntityUidFields;
}

bool same_encoding(layout_types::ValueBytes a, std::span<const std::uint8_t> b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size()) == 0;
}

// Relation traversal on in-memory graphs belongs to the graph queries; until their field
// operations exist these answer "not yet implemented".
Any0_ graph_ref_field(const layout_types::GraphRef_&, const String_&) {
    panic("not yet implemented: field access on graph references");
}
Any0_ graph_ref_fields(const layout_types::GraphRef_&, const String_&) {
    panic("not yet implemented: field access on graph references");
}

// A reference to a value atom stands for its value; entity-like atoms (!, n, x) stay references.
Any0_ deref_for_value_nodes(const layout_types::GraphRef_& ref) {
    const std::uint8_t* p = ref.ptr();
    auto graph = various::load_graph(std::span<const std::uint8_t, 32>(p + 1, 32));
    if (!graph) return error_value("GraphNotLoaded", "Graph not loaded in " + layout_types::debug_form(Any0_::from(ref)));
    std::uint64_t offset = 0;
    std::memcpy(&offset, p + 33, 8);
    if (offset < graph->buffer.size()) {
        const std::uint8_t kind = graph->buffer[offset];
        if (kind == 0x21 || kind == 0x6E || kind == 0x78) return Any0_::from(ref);
    }
    auto view = various::semantic_view(*graph, offset);
    if (!view) return Any0_::from(ref);
    return *view;
}

}  // namespace

std::optional<std::int64_t> underscore_index(std::string_view name) {
    if (name.size() < 2 || name[0] != '_') return std::nullopt;
    std::size_t i = 1;
    bool negative = false;
    if (name[i] == '+' || name[i] == '-') negative = name[i++] == '-';
    if (i == name.size()) return std::nullopt;
    // Accumulated as a negative number so that the most negative value fits.
    std::int64_t value = 0;
    for (; i < name.size(); ++i) {
        const char c = name[i];
        if (c < '0' || c > '9') return std::nullopt;
        const int digit = c - '0';
        if (value < (INT64_MIN + digit) / 10) return std::nullopt;
        value = value * 10 - digit;
    }
    if (negative) return value;
    if (value == INT64_MIN) return std::nullopt;
    return -value;
}

Any0_ get_attr_entity(const layout_types::Entity_& entity, const String_& name) {
    const std::string_view text = name.as_str();
    if (plural(text)) return qel_functions::fields(entity, without_last(text));
    if (has_fields(entity.which())) return qel_functions::field(entity, name);
    return error_value("FieldNotFound", fmt::format("Field '{}' not found in {}", text,
                                                    layout_types::debug_form(layout_types::to_any0(entity))));
}

Any0_ get_attr_array(const layout_types::Array_& array, const String_& name) {
    const std::string_view text = name.as_str();
    if (auto index = underscore_index(text)) return sequences::nth(array, *index);
    return error_value("AttributeNotFound",
                       fmt::format("Array has no attribute '{}'. Use ._N for index access (e.g., ._0, ._2)", text));
}

Any0_ get_attr_graph_ref(const layout_types::GraphRef_& ref, const String_& name) {
    const std::string_view text = name.as_str();
    if (!text.empty() && text.back() == '_') {
        const Any0_ all = graph_ref_fields(ref, without_last(text));
        auto refs = all.narrow<layout_types::Array_>();
        if (!refs) panic("field access on a graph reference did not give an Array");
        mem::ArrayMut_ out = mem::ArrayMut(mem::Shelf::Default);
        auto it = refs->into_iter();
        while (auto element = it.next()) {
            auto r = element->as<layout_types::GraphRef_>();
            out = std::move(out).append(r ? deref_for_value_nodes(*r) : *element);
        }
        return layout_types::to_any0(std::move(out).freeze());
    }
    const Any0_ one = graph_ref_field(ref, name);
    if (auto r = one.as<layout_types::GraphRef_>()) return deref_for_value_nodes(*r);
    return one;
}

Any0_ get_attr_graph_ref2(const layout_types::GraphRef2_&, const String_&) {
    // Reading a field of a file-backed graph is the graph database's `get_field`.
    panic("not yet implemented: get_field of file-backed graph references");
}

Any0_ get_attr_union_type(const Any0_& type, const String_& name) {
    if (same_encoding(type.to_bytes(), union_types::named_type_bytes(union_types::NamedType::Error))) {
        auto error_type = layout_types::ErrorType_::new_(name.as_str());
        if (!error_type) panic("ErrorType: Could not get or generate encoding in constructor");
        return Any0_::from(*error_type);
    }
    return not_implemented(type, layout_types::to_any0(name));
}

Any0_ get_attr_any(const Any0_& lhs, const Any0_& rhs) {
    auto name = rhs.narrow<String_>();
    if (!name) return not_implemented(lhs, rhs);
    if (auto entity = lhs.narrow<layout_types::Entity_>()) {
        switch (entity->which()) {
        case EntityMember::EntityUnidentified:
        case EntityMember::EntityUnidentifiedFields:
        case EntityMember::EntityLocalName:
        case EntityMember::EntityLocalNameFields:
        case EntityMember::EntityUid:
        case EntityMember::EntityUidFields: return get_attr_entity(*entity, *name);
        default: return not_implemented(lhs, rhs);
        }
    }
    if (auto dict = lhs.narrow<layout_types::Dict_>()) return dict_get_item(*dict, rhs);
    if (auto array = lhs.narrow<layout_types::Array_>()) return get_attr_array(*array, *name);
    if (auto ref = lhs.as<layout_types::GraphRef_>()) return get_attr_graph_ref(*ref, *name);
    if (auto ref2 = lhs.as<layout_types::GraphRef2_>()) return get_attr_graph_ref2(*ref2, *name);
    if (lhs.as<layout_types::FXSymbolType_>()) {
        auto fx = layout_types::FXType_::new_(name->as_str());
        if (!fx) panic("FXType: Could not get or generate encoding in constructor");
        return Any0_::from(*fx);
    }
    if (auto header = lhs.as<layout_types::LayoutTypeHeader1Byte_>()) {
        if (header->code() == static_cast<std::uint8_t>(layout_types::HeaderCode::EntityType)) {
            auto entity_type = layout_types::EntityType_::new_(name->as_str());
            if (!entity_type) return evaluation_error(entity_type.error());
            return Any0_::from(*entity_type);
        }
        return not_implemented(lhs, rhs);
    }
    if (lhs.as<layout_types::UnionType_>()) return get_attr_union_type(lhs, *name);
    return not_implemented(lhs, rhs);
}

std::expected<Any0_, std::string> get_attr(const Any0_& lhs, const Any0_& rhs) { return get_attr_any(lhs, rhs); }

}  // namespace qel::qel_functions::evaluation

namespace {
namespace ev = qel::qel_functions::evaluation;
using qel::layout_types::to_any0;
using qel::layout_types::Any0_;

qel::layout_types::Entity_ as_entity(const qel::layout_types::Any0_& v) { return *v.narrow<qel::layout_types::Entity_>(); }
}  // namespace

QEL_COMPILED_METHOD(get_attr, bb57266a39db9fcb3285, 0b9b8116eec368b08118, Any0_, (Any0_, lhs), (Any0_, rhs)) {
    return ev::get_attr_any(lhs, rhs);
}
QEL_COMPILED_METHOD(get_attr, bb57266a39db9fcb3285, db2e73df24d2db37ca49, Any0_, (EntityUnidentified_, data_flow_arg),
                    (String_, field_name)) {
    return ev::get_attr_entity(as_entity(Any0_::from(data_flow_arg)), field_name);
}
QEL_COMPILED_METHOD(get_attr, bb57266a39db9fcb3285, b479b26fd5ec95c3f1fc, Any0_, (EntityUnidentifiedFields_, data_flow_arg),
                    (String_, field_name)) {
    return ev::get_attr_entity(as_entity(Any0_::from(data_flow_arg)), field_name);
}
QEL_COMPILED_METHOD(get_attr, bb57266a39db9fcb3285, f4fdced23ec3af2f9cb5, Any0_, (EntityLocalName_, data_flow_arg),
                    (String_, field_name)) {
    return ev::get_attr_entity(as_entity(Any0_::from(data_flow_arg)), field_name);
}
QEL_COMPILED_METHOD(get_attr, bb57266a39db9fcb3285, eef8da9fc65af563f1fd, Any0_, (EntityLocalNameFields_, data_flow_arg),
                    (String_, field_name)) {
    return ev::get_attr_entity(as_entity(Any0_::from(data_flow_arg)), field_name);
}
QEL_COMPILED_METHOD(get_attr, bb57266a39db9fcb3285, 28b6bddf347ceb2a83f9, Any0_, (EntityUid_, data_flow_arg),
                    (String_, field_name)) {
    return ev::get_attr_entity(as_entity(Any0_::from(data_flow_arg)), field_name);
}
QEL_COMPILED_METHOD(get_attr, bb57266a39db9fcb3285, 2079cf6bab5354c3aa13, Any0_, (EntityUidFields_, data_flow_arg),
                    (String_, field_name)) {
    return ev::get_attr_entity(as_entity(Any0_::from(data_flow_arg)), field_name);
}
QEL_COMPILED_METHOD(get_attr, bb57266a39db9fcb3285, b3713c13b0a4ac514908, Error_, (EntitySnapshot_, data_flow_arg),
                    (String_, field_name)) {
    const auto text = fmt::format("Field '{}' not found in {}", field_name.as_str(),
                                  qel::layout_types::debug_form(Any0_::from(data_flow_arg)));
    return *Any0_::from(qel::various::memory::build_error_without_uid("FieldNotFound", "what", text))
                .narrow<qel::layout_types::Error_>();
}
QEL_COMPILED_METHOD(get_attr, bb57266a39db9fcb3285, 31e385016544e5f2981c, Any0_, (Dict_, data_flow_arg), (String_, key)) {
    return ev::dict_get_item(data_flow_arg, to_any0(key));
}
QEL_COMPILED_METHOD(get_attr, bb57266a39db9fcb3285, e38af93c832da4ee9c07, Any0_, (GraphRef_, gr), (String_, field_name)) {
    return ev::get_attr_graph_ref(gr, field_name);
}
QEL_COMPILED_METHOD(get_attr, bb57266a39db9fcb3285, 3c9a735c43caad023c4f, Any0_, (GraphRef2_, gr), (String_, field_name)) {
    return ev::get_attr_graph_ref2(gr, field_name);
}
QEL_COMPILED_METHOD(get_attr, bb57266a39db9fcb3285, 915eb99145d404cc4c65, Any0_, (Array_, data_flow_arg), (String_, field_name)) {
    return ev::get_attr_array(data_flow_arg, field_name);
}
QEL_COMPILED_METHOD(get_attr, bb57266a39db9fcb3285, 9f02fba7203e294c29a0, Any0_, (UnionType_, error), (String_, name)) {
    return ev::get_attr_union_type(Any0_::from(error), name);
}
QEL_COMPILED_METHOD(get_attr, bb57266a39db9fcb3285, 27cfd7fe60739598b6a7, FXType_, (FXSymbolType_, _fx), (String_, name)) {
    (void)_fx;
    auto fx = qel::layout_types::FXType_::new_(name.as_str());
    if (!fx) qel::panic("FXType: Could not get or generate encoding in constructor");
    return *fx;
}
