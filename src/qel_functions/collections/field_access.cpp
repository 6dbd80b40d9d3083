#include "qel_functions/collections/field_access.hpp"

#include <fmt/format.h>

#include <cstdio>

#include "layout_types/entity_fields.hpp"
#include "various/memory/builders.hpp"
#include "various/memory/error_builder.hpp"

namespace qel::qel_functions {
namespace {

namespace mem = various::memory;
using layout_types::Any0_;
using layout_types::Entity_;
using layout_types::EntityMember;
using layout_types::String_;

std::optional<Any0_> lookup(const Entity_& entity, const String_& name) {
    auto dict = layout_types::entity_fields(entity);
    if (!dict) return std::nullopt;
    return layout_types::field_by_encoding(*dict, layout_types::to_any0(name));
}

Any0_ field_not_found(const Entity_& entity, const String_& name) {
    const std::string printed = layout_types::to_any0(entity).pretty_print(0, false).first;
    return Any0_::from(
        mem::build_error_without_uid("FieldNotFound", "what", fmt::format("Field '{}' not found in {}", name.as_str(), printed)));
}

Any0_ empty_set() {
    return layout_types::to_any0(std::move(mem::SetMut(mem::get_buffer_control(mem::Shelf::Default))).freeze());
}

// The forms that warn with the older wording name the field-less forms and the record without
// identity; the others the newer one.
bool warns_with_qelop_wording(EntityMember form) {
    switch (form) {
    case EntityMember::EntityUnidentifiedFields:
    case EntityMember::EntityUnidentified:
    case EntityMember::EntityUid:
    case EntityMember::EntityLocalName:
    case EntityMember::EntitySnapshot: return true;
    default: return false;
    }
}

}  // namespace

Any0_ field(const Entity_& entity, const String_& name) {
    if (auto found = lookup(entity, name)) return *found;
    return field_not_found(entity, name);
}

Any0_ field(const Entity_& entity, const String_& name, const Any0_& default_value) {
    if (auto found = lookup(entity, name)) return *found;
    return default_value;
}

Any0_ fields(const Entity_& entity, const String_& name) {
    const std::string_view text = name.as_str();
    const bool plural = !text.empty() && text.back() == '_';
    if (plural) {
        const std::string line =
            warns_with_qelop_wording(entity.which())
                ? fmt::format("⚠️  Deprecation warning: Using `fields` QelOp with field name ending with '_' is deprecated. Field: '{}'\n", text)
                : fmt::format("⚠️  Deprecation warning: Using field names ending with '_' is deprecated. Field: '{}'\n", text);
        std::fputs(line.c_str(), stderr);
    }
    auto found = lookup(entity, name);
    if (!found && !plural) found = lookup(entity, String_::new_(std::string(text) + "_"));
    if (!found) return empty_set();
    if (found->narrow<layout_types::Array_>() || found->narrow<layout_types::Set_>()) return *found;
    return layout_types::to_any0(std::move(mem::SetMut(mem::get_buffer_control(mem::Shelf::Default))).insert(*found).freeze());
}

}  // namespace qel::qel_functions
