// sign_granule with the metadata given as a Merkle hash. Signing binds the metadata's fields into
// the signed granule; a Merkle hash stands for fields that are not at hand here, so this form is
// not available.
#include "fx/codebase_manager/compiled_method.hpp"
#include "kit/panic.hpp"

QEL_COMPILED_METHOD(sign_granule, 42d9d02c7db169e178f6, 81ad664fa2106ccda332, EntityUnidentifiedFields_,
                    (Any0_, data), (MerkleHash_, metadata), (Time_, signature_time), (Entity_, ed25519_keypair)) {
    (void)data;
    (void)metadata;
    (void)signature_time;
    (void)ed25519_keypair;
    qel::panic("not yet implemented");
}
