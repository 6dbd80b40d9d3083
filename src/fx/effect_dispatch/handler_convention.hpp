#pragma once
// What every built-in effect handler shares: reading its fields by name, refusing fields it does
// not declare, and the error values it answers a bad request with. A handler never raises for a
// bad request; it returns one of these values, and `run` hands it on unchanged.
//
// The error value is an error without identity whose type is the effect's name without "FX."
// ("Sleep" for FX.Sleep), with the fields in a fixed order: "description"; then, for a field of
// the wrong kind, "expected_type", "got_type" (the primary type of what was given) and
// "got_value" (a copy of it); then whatever a handler adds.
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "layout_types/any0.hpp"

namespace qel::fx::effect_dispatch {

using layout_types::Any0_;
using layout_types::Entity_;

// A further field of an error value: a text (written as a String) or a value.
using ErrorFieldValue = std::variant<std::string_view, Any0_>;
using ErrorField = std::pair<std::string_view, ErrorFieldValue>;

// The error value of an effect, written on the calling thread's shelf. A type store that cannot
// give the error type's token stops the thread: "ErrorType: Could not get or generate encoding in
// constructor".
Any0_ handler_error(std::string_view effect, std::string_view description,
                    std::initializer_list<ErrorField> extra = {});

// The `Success` entity: "status" first, then the handler's own fields in order.
Any0_ success_entity(std::string_view status, std::initializer_list<ErrorField> extra = {});

// One request to a handler: the effect's entity and its name without "FX.".
class EffectRequest {
public:
    EffectRequest(const Entity_& entity, std::string_view effect) : entity_(entity), effect_(effect) {}

    std::string_view effect() const noexcept { return effect_; }
    const Entity_& entity() const noexcept { return entity_; }

    // The first field of that name, read in place; none when absent or the form has no fields.
    std::optional<Any0_> field(std::string_view name) const;

    // "'<f>' is required in 'FX.<E>(<f>=...)'".
    Any0_ required(std::string_view name) const;
    // "'<f>' must be <kind_phrase> in 'FX.<E>(<f>=...)'" with "expected_type", "got_type" and
    // "got_value"; kind_phrase is "an Array", "a String", "a Dict", ...
    Any0_ wrong_kind(std::string_view name, std::string_view kind_phrase, std::string_view expected_type,
                     const Any0_& got) const;
    // The first field name outside `declared`, in stored order, as the error "Unexpected field
    // '<name>' in 'FX.<E>'. Expected fields: {"a", "b"}"; names that are not Strings are skipped.
    std::optional<Any0_> unexpected_field(std::initializer_list<std::string_view> declared) const;
    // An error of this effect.
    Any0_ error(std::string_view description, std::initializer_list<ErrorField> extra = {}) const {
        return handler_error(effect_, description, extra);
    }

private:
    Entity_ entity_;
    std::string_view effect_;
};

// A String value's text, or none for another kind of value.
std::optional<std::string_view> string_text(const Any0_& value);

// The printed form of a value's primary type ("Int", "String", ...).
std::string primary_type_text(const Any0_& value);

}  // namespace qel::fx::effect_dispatch
