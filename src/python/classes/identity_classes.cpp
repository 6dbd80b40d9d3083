// The shared shape of the identity classes whose constructors and own methods come with their
// own operations: entities with fields, snapshots, the plus and minus wrappers, relations and
// hashes. Each has its final name, its doc text, the byte protocol, the hash, its comparison and
// its printed form; a class with a constructor signature answers construction with "not yet
// implemented" until its constructor is built.
#include "python/classes/identity_protocol.hpp"

namespace qel::python {
namespace {

using layout_types::Any0Variant;
using identity_protocol::Compare;
using identity_protocol::add_identity_protocol;

}  // namespace

QEL_PY_CLASS(PlusEntityUidInstance_, kit) {
    add_identity_protocol<Any0Variant::PlusEntityUidInstance, Compare::Bytes>(kit);
}
QEL_PY_CLASS(MinusEntityUidInstance_, kit) {
    add_identity_protocol<Any0Variant::MinusEntityUidInstance, Compare::Bytes>(kit);
}
QEL_PY_CLASS(PlusEntityUidInstanceFields_, kit) {
    add_identity_protocol<Any0Variant::PlusEntityUidInstanceFields, Compare::Bytes>(kit);
}
QEL_PY_CLASS(PlusEntityLocalNameInstance_, kit) {
    add_identity_protocol<Any0Variant::PlusEntityLocalNameInstance, Compare::Bytes>(kit);
}
QEL_PY_CLASS(MinusEntityLocalNameInstance_, kit) {
    add_identity_protocol<Any0Variant::MinusEntityLocalNameInstance, Compare::Bytes>(kit);
}
QEL_PY_CLASS(PlusEntityLocalNameInstanceFields_, kit) {
    add_identity_protocol<Any0Variant::PlusEntityLocalNameInstanceFields, Compare::Bytes>(kit);
}
QEL_PY_CLASS(MinusRefinedEntityType_, kit) {
    add_identity_protocol<Any0Variant::MinusRefinedEntityType, Compare::Bytes>(kit);
}
QEL_PY_CLASS(RelationType_, kit) {
    add_identity_protocol<Any0Variant::RelationType, Compare::Bytes>(kit, "RelationType_(relation_type_name)\n--\n\n");
}
QEL_PY_CLASS(RelationInstance_, kit) {
    add_identity_protocol<Any0Variant::RelationInstance, Compare::Bytes>(kit, "RelationInstance_(rt, src, trg)\n--\n\n");
}
QEL_PY_CLASS(PlusRelationInstance_, kit) {
    add_identity_protocol<Any0Variant::PlusRelationInstance, Compare::Bytes>(kit, "PlusRelationInstance_(rt, src, trg)\n--\n\n");
}
QEL_PY_CLASS(MinusRelationInstance_, kit) {
    add_identity_protocol<Any0Variant::MinusRelationInstance, Compare::Bytes>(kit, "MinusRelationInstance_(rt, src, trg)\n--\n\n");
}
QEL_PY_CLASS(RelationTripleType_, kit) {
    add_identity_protocol<Any0Variant::RelationTripleType, Compare::Bytes>(
        kit, "RelationTripleType_(rt, src_type, trg_type)\n--\n\n");
}
QEL_PY_CLASS(PlusRelationTripleType_, kit) {
    add_identity_protocol<Any0Variant::PlusRelationTripleType, Compare::Bytes>(
        kit, "PlusRelationTripleType_(rt, src_type, trg_type)\n--\n\n");
}
QEL_PY_CLASS(MinusRelationTripleType_, kit) {
    add_identity_protocol<Any0Variant::MinusRelationTripleType, Compare::Bytes>(
        kit, "MinusRelationTripleType_(rt, src_type, trg_type)\n--\n\n");
}
QEL_PY_CLASS(QelValueHash_, kit) { add_identity_protocol<Any0Variant::QelValueHash, Compare::Bytes>(kit); }
QEL_PY_CLASS(MerkleHash_, kit) { add_identity_protocol<Any0Variant::MerkleHash, Compare::Bytes>(kit); }

}  // namespace qel::python
