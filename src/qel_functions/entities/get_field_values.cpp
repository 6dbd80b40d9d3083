// get_field_values: declared for graph references and entities with fields, so that a call finds
// its method, but without a body yet.
#include "fx/codebase_manager/compiled_method.hpp"
#include "kit/panic.hpp"

QEL_COMPILED_METHOD(get_field_values, 2094c5990ef11f817ab3, 73163244c54f0baec97d, Array_, (GraphRef_, x), (Array_, field_names)) {
    qel::panic("not yet implemented");
}
QEL_COMPILED_METHOD(get_field_values, 2094c5990ef11f817ab3, dcedea6350aee2be9d97, Array_, (EntityUnidentifiedFields_, x), (Array_, field_names)) {
    qel::panic("not yet implemented");
}
QEL_COMPILED_METHOD(get_field_values, 2094c5990ef11f817ab3, c4a9ac32a8fa3d90df5a, Array_, (EntityLocalNameFields_, x), (Array_, field_names)) {
    qel::panic("not yet implemented");
}
QEL_COMPILED_METHOD(get_field_values, 2094c5990ef11f817ab3, 118ecbe4d83b7bdae667, Array_, (EntityUidFields_, x), (Array_, field_names)) {
    qel::panic("not yet implemented");
}
