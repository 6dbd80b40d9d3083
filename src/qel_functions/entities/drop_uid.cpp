// drop_uid: an entity known by its UID as an unidentified entity of the same type.
#include <cstring>

#include "fx/codebase_manager/compiled_method.hpp"
#include "layout_types/container_walkers.hpp"
#include "layout_types/entity_fields.hpp"
#include "various/memory/entity_builders.hpp"

namespace {

using namespace qel::layout_types;
namespace mem = qel::various::memory;

}  // namespace

QEL_COMPILED_METHOD(drop_uid, 2778e6cbb185245a560a, 02e8cfbb075a67a41150, EntityUnidentified_, (EntityUid_, ent)) {
    return EntityUnidentified_::new_(ent._entity_type());
}
QEL_COMPILED_METHOD(drop_uid, 2778e6cbb185245a560a, 5eac16293f2765c85c42, EntityUnidentifiedFields_, (EntityUidFields_, ent)) {
    // The same fields in the same order, through the entity builder.
    mem::EntityToken token;
    std::memcpy(token.data(), ent.ptr() + 1, 5);
    auto builder = mem::EntityMut(token, mem::Shelf::Default).change_type_to_entity_unidentified_fields();
    IteratorItemsDict1 items = ent.inner_fields_from_uncounted_reference().items();
    while (auto kv = items.next()) builder = std::move(builder).add_field(*kv->first.narrow<String_>(), kv->second);
    return std::move(builder).freeze();
}
