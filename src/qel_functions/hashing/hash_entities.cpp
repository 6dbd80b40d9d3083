// Digests as entities and back: a byte string or a value hashed with BLAKE3 or SHA-256, the digest
// kept as 64 lowercase hex digits in the field "hash_hex" of a Blake3Hash or Sha256Hash entity;
// `hash_bytes` recovers the 32 bytes from such an entity or from a Merkle hash.
#include <openssl/evp.h>

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "fx/codebase_manager/compiled_method.hpp"
#include "kit/panic.hpp"
#include "layout_types/entity_fields.hpp"
#include "various/digests.hpp"
#include "various/memory/entity_builders.hpp"

namespace qel::qel_functions::hashing {

using namespace layout_types;
namespace mem = various::memory;

namespace {

std::array<std::uint8_t, 32> sha256(std::span<const std::uint8_t> bytes) {
    std::array<std::uint8_t, 32> out{};
    unsigned int n = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), out.data(), &n, EVP_sha256(), nullptr) != 1 || n != 32)
        panic("SHA-256 digest failed");
    return out;
}

std::string lower_hex(const std::array<std::uint8_t, 32>& d) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string s;
    s.reserve(64);
    for (std::uint8_t b : d) {
        s.push_back(kDigits[b >> 4]);
        s.push_back(kDigits[b & 15]);
    }
    return s;
}

std::optional<int> hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return std::nullopt;
}

}  // namespace

EntityUnidentifiedFields_ hash_entity(std::string_view type_name, const std::array<std::uint8_t, 32>& digest) {
    const std::string hex = lower_hex(digest);
    return mem::EntityMut(type_name, mem::Shelf::Default)
        .add_field(std::string_view("hash_hex"), std::string_view(hex))
        .freeze();
}

EntityUnidentifiedFields_ blake3_hash_entity(const Bytes_& b) {
    return hash_entity("Blake3Hash", various::blake3_digest(b.data_as_bytes()));
}

EntityUnidentifiedFields_ sha256_hash_entity(const Bytes_& b) { return hash_entity("Sha256Hash", sha256(b.data_as_bytes())); }

// Over the complete encoding, header and lengths included.
EntityUnidentifiedFields_ sha256_value_hash_entity(ValueBytes encoding) { return hash_entity("Sha256Hash", sha256(encoding)); }

// The 32 bytes under "hash_hex" (either case of hex digits), whatever the entity's type.
BytesShort_ hash_bytes_of_entity(const Entity_& ent) {
    static constexpr const char* kBad = "Entity must have a valid 'hash_hex' field with 32-byte hex string";
    const auto fields = entity_fields(ent);
    if (!fields) panic(kBad);
    const auto text = typed_field<String_>(*fields, "hash_hex");
    if (!text) panic(kBad);
    const std::string_view s = text->as_str();
    if (s.size() != 64) panic(kBad);
    std::array<std::uint8_t, 32> out{};
    for (std::size_t i = 0; i < 32; ++i) {
        const auto hi = hex_digit(s[2 * i]), lo = hex_digit(s[2 * i + 1]);
        if (!hi || !lo) panic(kBad);
        out[i] = static_cast<std::uint8_t>(*hi << 4 | *lo);
    }
    return *BytesShort_::new_(out);
}

}  // namespace qel::qel_functions::hashing

namespace hashing = qel::qel_functions::hashing;

QEL_COMPILED_METHOD(blake3_hash_entity, c1fab11f439684efeb76, 6173429b1cc087891845, EntityUnidentifiedFields_,
                    (BytesShort_, b)) {
    return hashing::blake3_hash_entity(*qel::layout_types::Any0_::from(b).narrow<qel::layout_types::Bytes_>());
}
QEL_COMPILED_METHOD(blake3_hash_entity, c1fab11f439684efeb76, 33eb8f0b3d320f5d2bc4, EntityUnidentifiedFields_,
                    (BytesMedium_, b)) {
    return hashing::blake3_hash_entity(*qel::layout_types::Any0_::from(b).narrow<qel::layout_types::Bytes_>());
}
QEL_COMPILED_METHOD(blake3_hash_entity, c1fab11f439684efeb76, 3769b61ff7004f6b8256, EntityUnidentifiedFields_,
                    (BytesLong_, b)) {
    return hashing::blake3_hash_entity(*qel::layout_types::Any0_::from(b).narrow<qel::layout_types::Bytes_>());
}

QEL_COMPILED_METHOD(sha256_hash_entity, 6226c9c8850f0cea5abf, 27f1e4cbf8f852f51991, EntityUnidentifiedFields_,
                    (BytesShort_, b)) {
    return hashing::sha256_hash_entity(*qel::layout_types::Any0_::from(b).narrow<qel::layout_types::Bytes_>());
}
QEL_COMPILED_METHOD(sha256_hash_entity, 6226c9c8850f0cea5abf, b09f6fa402bfe8572df4, EntityUnidentifiedFields_,
                    (BytesMedium_, b)) {
    return hashing::sha256_hash_entity(*qel::layout_types::Any0_::from(b).narrow<qel::layout_types::Bytes_>());
}
QEL_COMPILED_METHOD(sha256_hash_entity, 6226c9c8850f0cea5abf, 32218c4b6d5940fb9307, EntityUnidentifiedFields_,
                    (BytesLong_, b)) {
    return hashing::sha256_hash_entity(*qel::layout_types::Any0_::from(b).narrow<qel::layout_types::Bytes_>());
}

QEL_COMPILED_METHOD(sha256_value_hash_entity, 9156f6d1515625f8abb4, d12a33fdc62cb689f71f, EntityUnidentifiedFields_,
                    (Any0_, val)) {
    return hashing::sha256_value_hash_entity(val.to_bytes());
}

QEL_COMPILED_METHOD(hash_bytes, 81acc4c5778b787cf197, 7588da3580169842919e, BytesShort_, (MerkleHash_, h)) {
    const auto enc = h.to_bytes();
    return *qel::layout_types::BytesShort_::new_(enc.subspan(7, 32));
}

QEL_COMPILED_METHOD(hash_bytes, 81acc4c5778b787cf197, 50c4d8b07f9ed7af260b, BytesShort_, (Entity_, ent)) {
    return hashing::hash_bytes_of_entity(ent);
}
