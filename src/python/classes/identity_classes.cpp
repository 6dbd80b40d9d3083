// The shared shape of the identity classes whose constructors and own methods come with their
// own operations: entities with fields, snapshots, the plus and minus wrappers and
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
QEL_PY_CLASS(QelValueHash_, kit) { add_identity_protocol<Any0Variant::QelValueHash, Compare::Bytes>(kit); }
QEL_PY_CLASS(MerkleHash_, kit) { add_identity_protocol<Any0Variant::MerkleHash, Compare::Bytes>(kit); }

}  // namespace qel::python
