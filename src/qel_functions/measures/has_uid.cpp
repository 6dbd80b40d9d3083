// has_uid: whether an entity carries a UID. What a snapshot should answer is not settled, so
// those forms refuse to answer.
#include "fx/codebase_manager/compiled_method.hpp"
#include "kit/panic.hpp"

using qel::layout_types::EntityMember;

QEL_COMPILED_METHOD(has_uid, 658dcd2ec63f97b4f017, d9831d5df48ec0a4db6d, Bool_, (Entity_, x)) {
    switch (x.which()) {
    case EntityMember::EntityUid:
    case EntityMember::EntityUidFields: return qel::layout_types::Bool_::from_native(true);
    case EntityMember::EntityUnidentified:
    case EntityMember::EntityUnidentifiedFields:
    case EntityMember::EntityLocalName:
    case EntityMember::EntityLocalNameFields: return qel::layout_types::Bool_::from_native(false);
    default: qel::panic("not yet implemented: unclear what this should do");
    }
}
