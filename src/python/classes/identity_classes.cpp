// The shared shape of the identity classes whose constructors and own methods come with their
// own operations: the plus and minus marks and the hashes. Each has its final name, its doc
// text, the byte protocol, the hash, its comparison and its printed form. The marks have no
// constructor: they are made by the unary plus and minus of what they wrap, and give it back
// with `entity` (`entity_type` for the refined entity type).
#include "python/classes/identity_protocol.hpp"

namespace qel::python {
namespace {

using layout_types::Any0_;
using layout_types::Any0Variant;
using identity_protocol::Compare;
using identity_protocol::add_identity_protocol;

// The wrapped value as a new object of its own class; the shelf marks hand over a copy.
template <class Mark>
PyRef wrapped_entity(PyObject* self, PyObject*) {
    return into_py(Any0_::from(identity_protocol::held<Mark>(self).entity()));
}

template <class Mark>
void add_mark(ClassKit& kit) {
    add_identity_protocol<Mark::kVariant, Compare::Bytes>(kit);
    kit.method<&wrapped_entity<Mark>>("entity", "entity($self)\n--\n\n");
}

PyRef refined_entity_type(PyObject* self, PyObject*) {
    return into_py(Any0_::from(identity_protocol::held<layout_types::MinusRefinedEntityType_>(self).entity_type()));
}

}  // namespace

QEL_PY_CLASS(PlusEntityUidInstance_, kit) { add_mark<layout_types::PlusEntityUidInstance_>(kit); }
QEL_PY_CLASS(MinusEntityUidInstance_, kit) { add_mark<layout_types::MinusEntityUidInstance_>(kit); }
QEL_PY_CLASS(PlusEntityUidInstanceFields_, kit) { add_mark<layout_types::PlusEntityUidInstanceFields_>(kit); }
QEL_PY_CLASS(PlusEntityLocalNameInstance_, kit) { add_mark<layout_types::PlusEntityLocalNameInstance_>(kit); }
QEL_PY_CLASS(MinusEntityLocalNameInstance_, kit) { add_mark<layout_types::MinusEntityLocalNameInstance_>(kit); }
QEL_PY_CLASS(PlusEntityLocalNameInstanceFields_, kit) {
    add_mark<layout_types::PlusEntityLocalNameInstanceFields_>(kit);
}
QEL_PY_CLASS(MinusRefinedEntityType_, kit) {
    add_identity_protocol<Any0Variant::MinusRefinedEntityType, Compare::Bytes>(kit);
    kit.method<&refined_entity_type>("entity_type", "entity_type($self)\n--\n\n");
}
QEL_PY_CLASS(QelValueHash_, kit) { add_identity_protocol<Any0Variant::QelValueHash, Compare::Bytes>(kit); }
QEL_PY_CLASS(MerkleHash_, kit) { add_identity_protocol<Any0Variant::MerkleHash, Compare::Bytes>(kit); }

}  // namespace qel::python
