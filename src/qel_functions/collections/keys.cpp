// keys: the keys of a dict or the field names of an entity, as an array in stored order.
#include "fx/codebase_manager/compiled_method.hpp"
#include "qel_functions/collections/keys_and_values.hpp"

namespace cc = qel::qel_functions::collections;
using qel::layout_types::Any0_;
using qel::layout_types::Dict_;
using qel::layout_types::Entity_;

QEL_COMPILED_METHOD(keys, 09886b09d53d9cee5eb7, 8b20f229bc57ef96ca1f, Array_, (Dict_, d)) { return cc::dict_side(d, cc::PairSide::Key); }
QEL_COMPILED_METHOD(keys, 09886b09d53d9cee5eb7, 83472d35e8bd2afe488c, Array_, (Dict3_, d)) {
    return cc::dict_side(*Any0_::from(d).narrow<Dict_>(), cc::PairSide::Key);
}
QEL_COMPILED_METHOD(keys, 09886b09d53d9cee5eb7, 265806aa75bd03251f66, Array_, (EntityUnidentified_, ent)) {
    return cc::entity_side(*Any0_::from(ent).narrow<Entity_>(), cc::PairSide::Key);
}
QEL_COMPILED_METHOD(keys, 09886b09d53d9cee5eb7, 598be8e59d5fd95c122e, Array_, (EntityLocalName_, ent)) {
    return cc::entity_side(*Any0_::from(ent).narrow<Entity_>(), cc::PairSide::Key);
}
QEL_COMPILED_METHOD(keys, 09886b09d53d9cee5eb7, e797e734cb90dd647734, Array_, (EntityUid_, ent)) {
    return cc::entity_side(*Any0_::from(ent).narrow<Entity_>(), cc::PairSide::Key);
}
QEL_COMPILED_METHOD(keys, 09886b09d53d9cee5eb7, 9c6c6beff2c05c244288, Array_, (EntityUnidentifiedFields_, ent)) {
    return cc::entity_side(*Any0_::from(ent).narrow<Entity_>(), cc::PairSide::Key);
}
QEL_COMPILED_METHOD(keys, 09886b09d53d9cee5eb7, 5b1759e0f791780dbb7e, Array_, (EntityLocalNameFields_, ent)) {
    return cc::entity_side(*Any0_::from(ent).narrow<Entity_>(), cc::PairSide::Key);
}
QEL_COMPILED_METHOD(keys, 09886b09d53d9cee5eb7, 092c7c4a28b4952cb577, Array_, (EntityUidFields_, ent)) {
    return cc::entity_side(*Any0_::from(ent).narrow<Entity_>(), cc::PairSide::Key);
}
