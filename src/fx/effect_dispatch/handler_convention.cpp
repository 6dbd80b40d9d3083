#include "fx/effect_dispatch/handler_convention.hpp"

#include <fmt/format.h>

#include "kit/panic.hpp"
#include "layout_types/entity_fields.hpp"
#include "qel_functions/types/primary_type.hpp"
#include "various/memory/builders.hpp"
#include "various/memory/entity_builders.hpp"
#include "various/memory/error_builder.hpp"

namespace qel::fx::effect_dispatch {
namespace {

namespace mem = various::memory;
using layout_types::Dict_;

template <class Builder>
Builder add_extra(Builder b, std::initializer_list<ErrorField> extra) {
    for (const auto& [key, value] : extra) {
        if (const auto* text = std::get_if<std::string_view>(&value))
            b = std::move(b).insert(key, *text);
        else
            b = std::move(b).insert(key, std::get<Any0_>(value));
    }
    return b;
}

}  // namespace

Any0_ handler_error(std::string_view effect, std::string_view description, std::initializer_list<ErrorField> extra) {
    return Any0_::from(mem::build_error_without_uid(effect, [&](mem::DictMut_ d) {
        return add_extra(std::move(d).insert(std::string_view("description"), description), extra);
    }));
}

Any0_ success_entity(std::string_view status, std::initializer_list<ErrorField> extra) {
    auto fields = mem::EntityMut("Success", mem::Shelf::Default).add_field("status", status);
    for (const auto& [key, value] : extra) {
        if (const auto* text = std::get_if<std::string_view>(&value))
            fields = std::move(fields).add_field(key, *text);
        else
            fields = std::move(fields).add_field(key, std::get<Any0_>(value));
    }
    return Any0_::from(std::move(fields).freeze());
}

std::optional<std::string_view> string_text(const Any0_& value) {
    auto s = value.narrow<layout_types::String_>();
    if (!s) return std::nullopt;
    return s->as_str();
}

std::string primary_type_text(const Any0_& value) {
    return layout_types::to_any0(qel_functions::types::primary_type(value)).repr();
}

std::optional<Any0_> EffectRequest::field(std::string_view name) const {
    auto fields = layout_types::entity_fields(entity_);
    if (!fields) return std::nullopt;
    auto items = fields->items();
    while (auto pair = items.next()) {
        auto key = string_text(pair->first);
        if (key && *key == name) return pair->second;
    }
    return std::nullopt;
}

Any0_ EffectRequest::required(std::string_view name) const {
    return error(fmt::format("'{0}' is required in 'FX.{1}({0}=...)'", name, effect_));
}

Any0_ EffectRequest::wrong_kind(std::string_view name, std::string_view kind_phrase, std::string_view expected_type,
                                const Any0_& got) const {
    const Any0_ got_type = layout_types::to_any0(qel_functions::types::primary_type(got));
    return error(fmt::format("'{0}' must be {2} in 'FX.{1}({0}=...)'", name, effect_, kind_phrase),
                 {{"expected_type", expected_type}, {"got_type", got_type}, {"got_value", got}});
}

std::optional<Any0_> EffectRequest::unexpected_field(std::initializer_list<std::string_view> declared) const {
    auto fields = layout_types::entity_fields(entity_);
    if (!fields) return std::nullopt;
    auto keys = fields->keys();
    while (auto key = keys.next()) {
        auto name = string_text(*key);
        if (!name) continue;
        bool known = false;
        for (std::string_view d : declared) known = known || d == *name;
        if (known) continue;
        std::string set = "{";
        for (std::string_view d : declared) {
            if (set.size() > 1) set += ", ";
            set += fmt::format("\"{}\"", d);
        }
        set += "}";
        return error(fmt::format("Unexpected field '{}' in 'FX.{}'. Expected fields: {}", *name, effect_, set));
    }
    return std::nullopt;
}

}  // namespace qel::fx::effect_dispatch
