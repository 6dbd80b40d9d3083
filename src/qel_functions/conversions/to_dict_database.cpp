// to_dict_database: the dictionary-database handle that an entity's UID names. The entity's type
// is not examined: the handle is the UID.
#include <cstring>

#include "fx/codebase_manager/compiled_method.hpp"

QEL_COMPILED_METHOD(to_dict_database, 696eb6a34633a1e35a57, 6f67b23d8bd62a526298, DictDatabase_, (EntityUid_, db_ent)) {
    qel::layout_types::DictDatabase_ db{};
    db.bytes[0] = 81;
    db.bytes[1] = 4;
    std::memcpy(db.bytes.data() + 2, db_ent.bytes.data() + 6, 10);
    return db;
}
