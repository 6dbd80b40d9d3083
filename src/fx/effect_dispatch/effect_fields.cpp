#include "fx/effect_dispatch/effect_fields.hpp"

namespace qel::fx::effect_dispatch {

namespace {

// Looks the field up and converts it with `convert` (none for the wrong kind).
template <class T, class Convert>
FieldRead<T> read(const EffectRequest& request, std::string_view name, bool required, std::string_view phrase,
                  std::string_view expected, Convert convert) {
    auto value = request.field(name);
    if (!value) {
        if (required) return std::unexpected(request.required(name));
        return std::optional<T>();
    }
    std::optional<T> converted = convert(*value);
    if (!converted) return std::unexpected(request.wrong_kind(name, phrase, expected, *value));
    return converted;
}

}  // namespace

FieldRead<std::int64_t> integer_field(const EffectRequest& request, std::string_view name, bool required) {
    return read<std::int64_t>(request, name, required, "an integer", "Int",
                              [](const Any0_& v) { return layout_types::into_i64(v); });
}

FieldRead<std::string_view> string_field(const EffectRequest& request, std::string_view name, bool required) {
    return read<std::string_view>(request, name, required, "a String", "String",
                                  [](const Any0_& v) { return string_text(v); });
}

FieldRead<bool> bool_field(const EffectRequest& request, std::string_view name, bool required) {
    return read<bool>(request, name, required, "a Bool", "Bool", [](const Any0_& v) -> std::optional<bool> {
        auto b = v.as<layout_types::Bool_>();
        if (!b) return std::nullopt;
        return b->bytes[1] != 0;
    });
}

FieldRead<layout_types::Entity_> entity_field(const EffectRequest& request, std::string_view name, bool required) {
    return read<layout_types::Entity_>(request, name, required, "an Entity", "Entity",
                                       [](const Any0_& v) { return v.narrow<layout_types::Entity_>(); });
}

FieldRead<layout_types::Array_> array_field(const EffectRequest& request, std::string_view name, bool required) {
    return read<layout_types::Array_>(request, name, required, "an Array", "Array",
                                      [](const Any0_& v) { return v.narrow<layout_types::Array_>(); });
}

FieldRead<layout_types::EntityUid_> entity_uid_field(const EffectRequest& request, std::string_view name,
                                                     bool required) {
    return read<layout_types::EntityUid_>(request, name, required, "an EntityUid", "EntityUid",
                                          [](const Any0_& v) { return v.as<layout_types::EntityUid_>(); });
}

}  // namespace qel::fx::effect_dispatch
