#pragma once
// The entity union `Entity_`: the ten stored forms of an entity behind one handle. Its
// operations (members of the generated `Entity_`, declared in layout_types/members/Entity_.inc)
// read the type token and identity, convert to one chosen form, print, and read and change
// fields without the caller caring which form it holds.
#include <cstdint>
#include <variant>

#include "layout_types/any0.hpp"
#include "various/lenses/lenses.hpp"

namespace qel::layout_types {

// The plain enumeration of the first six forms, in the union's order: code matches on it and
// holds the form's own handle. The snapshot and hashed forms have no case.
struct EntityEnum {
    enum class Case : std::uint8_t {
        EntityUnidentified = 0,
        EntityUnidentifiedFields = 1,
        EntityLocalName = 2,
        EntityLocalNameFields = 3,
        EntityUid = 4,
        EntityUidFields = 5,
    };
    std::variant<EntityUnidentified_, EntityUnidentifiedFields_, EntityLocalName_, EntityLocalNameFields_, EntityUid_,
                 EntityUidFields_>
        value;

    Case which() const noexcept { return static_cast<Case>(value.index()); }
};

}  // namespace qel::layout_types

namespace qel::union_types {

using layout_types::Entity_;
using layout_types::EntityEnum;

// The member of the union that holds a form's handle.
template <class Form>
Entity_ entity_of(const Form& form) noexcept {
    return Entity_::from_layout_handle(*Entity_::member_of(Form::kVariant), form.bytes.data());
}

}  // namespace qel::union_types
