// aes_encrypt and aes_decrypt: a value's complete encoding under AES-256-GCM (96-bit nonce, tag
// appended, no associated data). The key is an entity with identity holding the 32 key bytes in
// "key_value"; the encrypted entity names that key by reference only, never by its bytes.
#include <openssl/evp.h>

#include <fmt/format.h>

#include <array>
#include <cstring>
#include <memory>
#include <vector>

#include "fx/codebase_manager/compiled_method.hpp"
#include "kit/panic.hpp"
#include "layout_types/entity_fields.hpp"
#include "union_types/type_bytes.hpp"
#include "union_types/type_string.hpp"
#include "various/bytes_to_qel_value.hpp"
#include "various/memory/entity_builders.hpp"

namespace qel::qel_functions::encryption {

using namespace layout_types;

namespace {

constexpr std::size_t kKeySize = 32, kNonceSize = 12, kTagSize = 16;

struct CtxFree {
    void operator()(EVP_CIPHER_CTX* c) const noexcept { EVP_CIPHER_CTX_free(c); }
};

void assert_length(std::size_t actual, std::size_t expected) {
    if (actual != expected)
        panic(fmt::format("assertion `left == right` failed\n  left: {}\n right: {}", actual, expected));
}

std::optional<Bytes_> bytes_field(const Entity_& e, std::string_view key) {
    const auto fields = entity_fields(e);
    if (!fields) return std::nullopt;
    auto b = typed_field<Bytes_>(*fields, key);
    if (!b) return std::nullopt;
    return *b;
}

std::optional<Any0_> any_field(const Entity_& e, std::string_view key) {
    const auto fields = entity_fields(e);
    if (!fields) return std::nullopt;
    const String_ name = union_types::to_String(std::string(key));
    return field_by_encoding(*fields, to_any0(name));
}

Entity_ as_entity(const EntityUidFields_& k) { return *Any0_::from(k).narrow<Entity_>(); }

// The key entity's bare reference: header 33, its type token and its UID, without the fields.
Any0_ key_reference(const EntityUidFields_& key) {
    const auto enc = key.to_bytes();
    std::array<std::uint8_t, 16> ref{};
    ref[0] = 33;
    std::memcpy(ref.data() + 1, enc.data() + 1, 15);
    auto v = various::decode_qel_value_layout(ref);
    if (!v) panic(v.error());
    return *v;
}

std::array<std::uint8_t, 10> uid_of(ValueBytes entity_encoding) {
    std::array<std::uint8_t, 10> uid{};
    std::memcpy(uid.data(), entity_encoding.data() + 6, 10);
    return uid;
}

}  // namespace

Entity_ aes_encrypt(const Any0_& data, const EntityUidFields_& key, const Bytes_& nonce) {
    const auto plaintext = data.to_bytes();
    const auto key_value = bytes_field(as_entity(key), "key_value");
    if (!key_value) panic("'encrypt' requires a 'key' field.");
    const auto k = key_value->data_as_bytes();
    const auto iv = nonce.data_as_bytes();
    assert_length(k.size(), kKeySize);
    assert_length(iv.size(), kNonceSize);

    std::unique_ptr<EVP_CIPHER_CTX, CtxFree> ctx(EVP_CIPHER_CTX_new());
    std::vector<std::uint8_t> out(plaintext.size() + kTagSize);
    int len = 0, tail = 0;
    const bool ok = ctx && EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
                    EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceSize, nullptr) == 1 &&
                    EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, k.data(), iv.data()) == 1 &&
                    EVP_EncryptUpdate(ctx.get(), out.data(), &len, plaintext.data(), static_cast<int>(plaintext.size())) == 1 &&
                    EVP_EncryptFinal_ex(ctx.get(), out.data() + len, &tail) == 1 &&
                    EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTagSize, out.data() + plaintext.size()) == 1;
    if (!ok || plaintext.size() > static_cast<std::size_t>(INT32_MAX)) panic("encryption failed!");

    auto ent = various::memory::EntityMut(std::string_view("AesGcnEncryptedValue"), various::memory::Shelf::Default)
                   .add_field(std::string_view("key"), key_reference(key))
                   .add_field(std::string_view("nonce"), nonce)
                   .add_field(std::string_view("ciphertext"), union_types::to_Bytes(out))
                   .freeze();
    return *Any0_::from(ent).narrow<Entity_>();
}

Any0_ aes_decrypt(const Entity_& encrypted, const EntityUidFields_& key) {
    const auto ciphertext = bytes_field(encrypted, "ciphertext");
    if (!ciphertext) panic("'decrypt' requires a 'value' field");
    const auto named_key = any_field(encrypted, "key");
    const auto key_value = bytes_field(as_entity(key), "key_value");
    if (!key_value) panic("'key' entity requires a 'key_value' field");
    const auto nonce = bytes_field(encrypted, "nonce");
    if (!nonce) panic("'decrypt' requires a 'nonce' field");
    if (named_key) {
        if (named_key->variant() != Any0Variant::EntityUid)
            panic("if a key entity is specified inside ET.AesGcnEncryptedValue(key=...), it must be a EntityUid");
        // Only the UIDs are compared: the same key under another entity type still binds.
        if (uid_of(named_key->to_bytes()) != uid_of(key.to_bytes()))
            panic("The key specified inside ET.AesGcnEncryptedValue(key=...) must match the key argument of "
                  "aes_decrypt(...) in terms of the key uid.");
    }
    const auto k = key_value->data_as_bytes();
    const auto iv = nonce->data_as_bytes();
    assert_length(k.size(), kKeySize);
    assert_length(iv.size(), kNonceSize);

    const auto ct = ciphertext->data_as_bytes();
    if (ct.size() < kTagSize || ct.size() > static_cast<std::size_t>(INT32_MAX)) panic("decryption failed!");
    const std::size_t body = ct.size() - kTagSize;
    std::array<std::uint8_t, kTagSize> tag{};
    std::memcpy(tag.data(), ct.data() + body, kTagSize);
    std::unique_ptr<EVP_CIPHER_CTX, CtxFree> ctx(EVP_CIPHER_CTX_new());
    std::vector<std::uint8_t> plain(body + 1);
    int len = 0, tail = 0;
    const bool ok = ctx && EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
                    EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceSize, nullptr) == 1 &&
                    EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, k.data(), iv.data()) == 1 &&
                    EVP_DecryptUpdate(ctx.get(), plain.data(), &len, ct.data(), static_cast<int>(body)) == 1 &&
                    EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTagSize, tag.data()) == 1 &&
                    EVP_DecryptFinal_ex(ctx.get(), plain.data() + len, &tail) == 1;
    if (!ok) {
        // Unauthenticated plaintext is never kept.
        std::fill(plain.begin(), plain.end(), 0);
        panic("decryption failed!");
    }
    plain.resize(body);
    auto value = various::decode_qel_value_layout(plain);
    std::fill(plain.begin(), plain.end(), 0);
    if (!value) panic(fmt::format("AES-decrypted Qel value bytes must decode: {}", value.error()));
    return *value;
}

}  // namespace qel::qel_functions::encryption

namespace encryption = qel::qel_functions::encryption;

QEL_COMPILED_METHOD(aes_encrypt, 42b2a2a4e1976025b233, e70469a5222013f0d4cd, Entity_, (Any0_, data),
                    (EntityUidFields_, key), (Bytes_, nonce)) {
    return encryption::aes_encrypt(data, key, nonce);
}

QEL_COMPILED_METHOD(aes_decrypt, 01475e7a5e2d98765c55, 00c5636981987169c4b8, Any0_, (Entity_, encrypted_data),
                    (EntityUidFields_, key)) {
    return encryption::aes_decrypt(encrypted_data, key);
}
