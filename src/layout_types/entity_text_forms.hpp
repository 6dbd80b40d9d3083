#pragma once
// Text forms of entities: "ET.<name>" (or "ET('<token hex>')" for a token without a name), then
// the identity and the fields as name=value items in parentheses; one line up to 80 bytes, else
// one field per line.
#include <cstddef>
#include <string>
#include <utility>

#include "layout_types/any0.hpp"

namespace qel::layout_types {

// The entity type's text for the five token bytes at `token`.
std::string entity_type_text(const std::uint8_t* token);

// The forms without fields (Unidentified, Uid, LocalName), the three forms with fields but no
// metadata (UnidentifiedFields, UidFields, LocalNameFields), the entity type, its minus wrapper
// and the plus and minus marks of entities and of a refined entity type; none for any other form.
std::optional<std::pair<std::string, bool>> entity_pretty_print(const Any0_& entity, std::size_t depth,
                                                                bool force_multiline);

// The snapshot with fields, the partial snapshot and the hashed partial entity: the identity, the
// metadata when it is a dict, "..." for the partial forms, then the fields.
std::pair<std::string, bool> snapshot_family_pretty_print(const Any0_& value, std::size_t depth, bool force_multiline);

// The debugging form of the entity union: the form's name, "(", the entity's printed form, ")",
// as in EntityUid(ET.Person('🍃-43657436a67864532541')).
std::string debug_form(const Entity_& entity);

}  // namespace qel::layout_types
