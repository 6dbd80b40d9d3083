// values: the values of a dict or the field values of an entity, in the order of `keys`.
#include "fx/codebase_manager/compiled_method.hpp"
#include "qel_functions/collections/keys_and_values.hpp"

namespace cc = qel::qel_functions::collections;
using qel::layout_types::Any0_;
using qel::layout_types::Dict_;
using qel::layout_types::Entity_;

QEL_COMPILED_METHOD(values, 5c7da361f30645a5b7cf, 84644cc3939c5c2b036c, Array_, (Dict_, data_flow_arg)) {
    return cc::dict_side(data_flow_arg, cc::PairSide::Value);
}
QEL_COMPILED_METHOD(values, 5c7da361f30645a5b7cf, fbbc2e0cf95c614ed606, Array_, (Dict3_, d)) {
    return cc::dict_side(*Any0_::from(d).narrow<Dict_>(), cc::PairSide::Value);
}
QEL_COMPILED_METHOD(values, 5c7da361f30645a5b7cf, 46330b696a8797ab6798, Array_, (EntityUnidentified_, ent)) {
    return cc::entity_side(*Any0_::from(ent).narrow<Entity_>(), cc::PairSide::Value);
}
QEL_COMPILED_METHOD(values, 5c7da361f30645a5b7cf, a1fe06cf51245f4ffbb7, Array_, (EntityLocalName_, ent)) {
    return cc::entity_side(*Any0_::from(ent).narrow<Entity_>(), cc::PairSide::Value);
}
QEL_COMPILED_METHOD(values, 5c7da361f30645a5b7cf, 2588280d6cee897b2a2c, Array_, (EntityUid_, ent)) {
    return cc::entity_side(*Any0_::from(ent).narrow<Entity_>(), cc::PairSide::Value);
}
QEL_COMPILED_METHOD(values, 5c7da361f30645a5b7cf, 7ee65407020fc613fd5b, Array_, (EntityUnidentifiedFields_, ent)) {
    return cc::entity_side(*Any0_::from(ent).narrow<Entity_>(), cc::PairSide::Value);
}
QEL_COMPILED_METHOD(values, 5c7da361f30645a5b7cf, 90c206cad3a81164728d, Array_, (EntityLocalNameFields_, ent)) {
    return cc::entity_side(*Any0_::from(ent).narrow<Entity_>(), cc::PairSide::Value);
}
QEL_COMPILED_METHOD(values, 5c7da361f30645a5b7cf, 44356eff14b78e1ac1b2, Array_, (EntityUidFields_, ent)) {
    return cc::entity_side(*Any0_::from(ent).narrow<Entity_>(), cc::PairSide::Value);
}
