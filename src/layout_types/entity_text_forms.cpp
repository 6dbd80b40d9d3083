#include "layout_types/entity_text_forms.hpp"

#include "fx/type_store_manager/type_names.hpp"
#include "kit/panic.hpp"
#include "layout_types/container_text_forms.hpp"
#include "layout_types/uids.hpp"

namespace qel::layout_types {
namespace {

using V = Any0Variant;

bool is_string(V v) { return v == V::StringShort || v == V::StringMedium || v == V::StringLong; }
bool is_integer(V v) { return kKindOfVariant[static_cast<std::size_t>(v)] == Any1Variant::Int; }

// The local name after the marker byte at `p`: a string's text form, an integer's, or "UID".
std::string local_name_text(const std::uint8_t* p) {
    const std::uint8_t marker = p[0];
    Any0_ name = qel_value_from_pointer_no_copy(p + 1);
    const V v = name.variant();
    const bool printable = is_string(v) || is_integer(v);
    if (marker == 0) {
        if (!printable) panic("internal error: entered unreachable code");
        return name.pretty_print(0, false).first;
    }
    if (v == V::Nil) return "UID";
    if (!printable) panic("internal error: entered unreachable code");
    return "UID, " + name.pretty_print(0, false).first;
}

// The head, then the fields; `separated`: a ", " (one line) or ",\n" (several) after the head.
std::pair<std::string, bool> with_fields(const std::string& head, const std::uint8_t* dict, std::size_t depth,
                                         bool force_multiline, bool separated) {
    return lay_out_items(field_items(dict, depth), head + (separated ? ", " : ""), head + (separated ? ",\n" : "\n"),
                         ")", depth, force_multiline);
}

std::string uid_text(const std::uint8_t* p) {
    PlatonicUID_ uid;
    std::memcpy(uid.bytes.data(), p, 10);
    return uid.to_string();
}

}  // namespace

std::string entity_type_text(const std::uint8_t* token) {
    fx::type_store_manager::EntityTypeToken t;
    std::memcpy(t.data(), token, 5);
    if (auto name = fx::type_store_manager::entity_type_name_text(t)) return "ET." + *name;
    return "ET('" + to_hex(token, 5) + "')";
}

std::optional<std::pair<std::string, bool>> entity_pretty_print(const Any0_& entity, std::size_t depth,
                                                                bool force_multiline) {
    const std::uint8_t* p = entity.to_bytes().data();
    // The wrappers print the value they wrap after their sign.
    switch (entity.variant()) {
    case V::MinusEntityType: return std::pair{"-" + entity_type_text(p + 3), false};
    case V::PlusEntityUidInstance: return entity.as<PlusEntityUidInstance_>()->pretty_print();
    case V::MinusEntityUidInstance: return entity.as<MinusEntityUidInstance_>()->pretty_print();
    case V::PlusEntityLocalNameInstance: return entity.as<PlusEntityLocalNameInstance_>()->pretty_print();
    case V::MinusEntityLocalNameInstance: return entity.as<MinusEntityLocalNameInstance_>()->pretty_print();
    case V::PlusEntityUidInstanceFields:
        return entity.as<PlusEntityUidInstanceFields_>()->pretty_print(depth, force_multiline);
    case V::PlusEntityLocalNameInstanceFields:
        return entity.as<PlusEntityLocalNameInstanceFields_>()->pretty_print(depth, force_multiline);
    case V::MinusRefinedEntityType: return entity.as<MinusRefinedEntityType_>()->pretty_print();
    case V::EntitySnapshotFields:
    case V::EntitySnapshotPartialFields:
    case V::EntityHashedPartialFields: return snapshot_family_pretty_print(entity, depth, force_multiline);
    case V::EntitySnapshot: return entity.as<EntitySnapshot_>()->pretty_print();
    default: break;
    }
    const std::string et = entity_type_text(p + 1);
    switch (entity.variant()) {
    case V::EntityType: return std::pair{et, false};
    case V::EntityUnidentified: return std::pair{et + "()", false};
    case V::EntityUid: return std::pair{et + "('" + uid_text(p + 6) + "')", false};
    case V::EntityLocalName: return std::pair{et + "(" + local_name_text(p + 6) + ")", false};
    case V::EntityUnidentifiedFields: return with_fields(et + "(", p + 6, depth, force_multiline, false);
    case V::EntityUidFields: return with_fields(et + "('" + uid_text(p + 6) + "'", p + 16, depth, force_multiline, true);
    case V::EntityLocalNameFields: {
        const std::size_t name_size = size_of_qelvalue_at_ptr(p + 7);
        return with_fields(et + "(" + local_name_text(p + 6), p + 7 + name_size, depth, force_multiline, true);
    }
    default: return std::nullopt;
    }
}

std::string debug_form(const Entity_& entity) { return debug_form(to_any0(entity)); }

}  // namespace qel::layout_types
