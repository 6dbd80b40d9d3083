#pragma once
// The literal content hash of a value (function UID 34b8157c414260702759): BLAKE3 over the value's
// whole encoding as stored, with a descriptor of its kind. Called directly by the hash store and
// the file-backed graph database.
#include <optional>

#include "layout_types/any0.hpp"
#include "layout_types/hashed_kind.hpp"

namespace qel::qel_functions::hashing {

// The descriptor the general method gives a value's encoding; none for kinds it does not hash.
std::optional<layout_types::HashedKind> value_hash_kind(layout_types::ValueBytes encoding);

// The general method; other kinds panic "not yet implemented: value_hash not yet implemented for
// type: " and the kind-level debug form.
layout_types::QelValueHash_ value_hash(const layout_types::Any0_& x);

// The method of union and intersection types: descriptor one-byte header 48 or 49.
layout_types::QelValueHash_ value_hash_of_type_members(layout_types::ValueBytes encoding);

}  // namespace qel::qel_functions::hashing
