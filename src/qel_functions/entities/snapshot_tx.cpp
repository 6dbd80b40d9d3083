// snapshot_tx: the transaction a snapshot belongs to, the last twelve bytes of its snapshot UID.
#include <cstring>

#include "fx/codebase_manager/compiled_method.hpp"

using namespace qel::layout_types;

namespace {

// The snapshot UID starts at `uid_at`; its platonic part is ten bytes, the transaction twelve.
TX_ transaction_of(ValueBytes snapshot, std::size_t uid_at) {
    TX_ tx;
    tx.bytes[0] = 29;
    std::memcpy(tx.bytes.data() + 1, snapshot.data() + uid_at + 10, 12);
    return tx;
}

}  // namespace

QEL_COMPILED_METHOD(snapshot_tx, 9a737f3fd9c5669d81f6, 2c7f9e0a76bfbd9cec9e, TX_, (EntitySnapshot_, ent)) {
    return transaction_of(ent.to_bytes(), 6);
}
QEL_COMPILED_METHOD(snapshot_tx, 9a737f3fd9c5669d81f6, 877bc8fbf4845b835943, TX_, (EntitySnapshotFields_, ent)) {
    return transaction_of(ent.to_bytes(), 13);
}
