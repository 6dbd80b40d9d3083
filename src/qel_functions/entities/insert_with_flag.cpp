// The four-argument methods of insert, whose flag would refuse a key already present: declared, so
// that a call finds its method, but without a body yet.
#include "fx/codebase_manager/compiled_method.hpp"
#include "kit/panic.hpp"

QEL_COMPILED_METHOD(insert, 8f0903a90d3f1dc4974a, 6d49f24c5ad4d0f11538, Dict_, (Dict_, ent), (String_, key), (Any0_, val), (Bool_, fail_if_present)) {
    qel::panic("not yet implemented");
}
QEL_COMPILED_METHOD(insert, 8f0903a90d3f1dc4974a, 2aebca6d54a835c934d4, EntityUnidentifiedFields_, (EntityUnidentified_, ent), (String_, key),
                    (Any0_, val), (Bool_, fail_if_present)) {
    qel::panic("not yet implemented");
}
QEL_COMPILED_METHOD(insert, 8f0903a90d3f1dc4974a, 9a84a0aea2342320cdae, EntityUnidentifiedFields_, (EntityLocalName_, ent), (String_, key),
                    (Any0_, val), (Bool_, fail_if_present)) {
    qel::panic("not yet implemented");
}
QEL_COMPILED_METHOD(insert, 8f0903a90d3f1dc4974a, 58a0344ca635d0ad278a, EntityUidFields_, (EntityUid_, ent), (String_, key), (Any0_, val),
                    (Bool_, fail_if_present)) {
    qel::panic("not yet implemented");
}
QEL_COMPILED_METHOD(insert, 8f0903a90d3f1dc4974a, 1c7a37bb89b96892f4c8, EntityUnidentifiedFields_, (EntityUnidentifiedFields_, ent),
                    (String_, key), (Any0_, val), (Bool_, fail_if_present)) {
    qel::panic("not yet implemented");
}
QEL_COMPILED_METHOD(insert, 8f0903a90d3f1dc4974a, 53e29ddba4d1bf3ef028, EntityLocalNameFields_, (EntityLocalNameFields_, ent), (String_, key),
                    (Any0_, val), (Bool_, fail_if_present)) {
    qel::panic("not yet implemented");
}
QEL_COMPILED_METHOD(insert, 8f0903a90d3f1dc4974a, 801c95f63092d8ca7899, EntityUidFields_, (EntityUidFields_, ent), (String_, key), (Any0_, val),
                    (Bool_, fail_if_present)) {
    qel::panic("not yet implemented");
}
