// Ed25519 key pairs as entities, signatures over byte strings and key-pair checks (OpenSSL's
// pure Ed25519). Keys and signatures travel as texts: an emoji prefix and lowercase hex digits.
#include <openssl/evp.h>

#include <fmt/format.h>

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "fx/codebase_manager/compiled_method.hpp"
#include "kit/panic.hpp"
#include "layout_types/entity_fields.hpp"
#include "various/memory/entity_builders.hpp"
#include "various/secure_random.hpp"

namespace qel::qel_functions::signing {

using namespace layout_types;
namespace mem = various::memory;

namespace {

constexpr std::string_view kPrivatePrefix = "🗝️-", kPublicPrefix = "🔑-", kSignaturePrefix = "🔏-";

struct PkeyFree {
    void operator()(EVP_PKEY* k) const noexcept { EVP_PKEY_free(k); }
};
struct MdFree {
    void operator()(EVP_MD_CTX* c) const noexcept { EVP_MD_CTX_free(c); }
};
using Pkey = std::unique_ptr<EVP_PKEY, PkeyFree>;

std::string hex(std::span<const std::uint8_t> bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string s;
    for (std::uint8_t b : bytes) {
        s.push_back(kDigits[b >> 4]);
        s.push_back(kDigits[b & 15]);
    }
    return s;
}

// Either case of digits; none for an odd count or another character.
std::optional<std::vector<std::uint8_t>> unhex(std::string_view s) {
    if (s.size() % 2) return std::nullopt;
    auto digit = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    std::vector<std::uint8_t> out;
    for (std::size_t i = 0; i < s.size(); i += 2) {
        const int hi = digit(s[i]), lo = digit(s[i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        out.push_back(static_cast<std::uint8_t>(hi << 4 | lo));
    }
    return out;
}

std::optional<std::string> string_field(const Entity_& e, std::string_view key) {
    const auto fields = entity_fields(e);
    if (!fields) return std::nullopt;
    auto s = typed_field<String_>(*fields, key);
    if (!s) return std::nullopt;
    return std::string(s->as_str());
}

std::array<std::uint8_t, 32> public_of_seed(std::span<const std::uint8_t> seed) {
    Pkey k(EVP_PKEY_new_raw_private_key(EVP_PKEY_ED25519, nullptr, seed.data(), seed.size()));
    std::array<std::uint8_t, 32> pub{};
    std::size_t n = pub.size();
    if (!k || EVP_PKEY_get_raw_public_key(k.get(), pub.data(), &n) != 1 || n != 32)
        panic("signature operation failed");
    return pub;
}

}  // namespace

EntityUidFields_ generate_key_pair() {
    std::array<std::uint8_t, 10> uid{};
    std::array<std::uint8_t, 32> seed{};
    various::thread_rng().fill(uid);
    various::thread_rng().fill(seed);
    const std::string priv = std::string(kPrivatePrefix) + hex(seed);
    const std::string pub = std::string(kPublicPrefix) + hex(public_of_seed(seed));
    seed.fill(0);
    auto with_uid = mem::EntityMut(std::string_view("Ed25519KeyPair"), mem::Shelf::Default).add_platonic_uid_generic(hex(uid));
    if (!with_uid) panic(with_uid.error());
    return std::move(*with_uid)
        .add_field(std::string_view("private_key"), std::string_view(priv))
        .add_field(std::string_view("public_key"), std::string_view(pub))
        .freeze();
}

bool key_pair_is_valid(const Entity_& kp) {
    const auto priv = string_field(kp, "private_key");
    const auto pub = string_field(kp, "public_key");
    if (!priv || !pub) return false;
    if (!priv->starts_with(kPrivatePrefix)) panic("private_key must start with '🗝️-' prefix");
    if (!pub->starts_with(kPublicPrefix)) panic("public_key must start with '🔑-' prefix");
    auto seed = unhex(std::string_view(*priv).substr(kPrivatePrefix.size()));
    const auto pub_bytes = unhex(std::string_view(*pub).substr(kPublicPrefix.size()));
    if (!seed || !pub_bytes || seed->size() != 32 || pub_bytes->size() != 32) return false;
    const auto derived = public_of_seed(*seed);
    std::fill(seed->begin(), seed->end(), 0);
    return std::equal(derived.begin(), derived.end(), pub_bytes->begin());
}

EntityUnidentifiedFields_ sign(std::span<const std::uint8_t> message, const Entity_& kp) {
    const auto fields = entity_fields(kp);
    if (!fields) panic("Ed25519KeyPair must have 'private_key' field");
    const String_ name = String_::new_(std::string_view("private_key"));
    const auto found = field_by_encoding(*fields, to_any0(name));
    if (!found) panic("Ed25519KeyPair must have 'private_key' field");
    const auto text = found->narrow<String_>();
    if (!text) panic("private_key must be a String");
    const std::string_view s = text->as_str();
    if (!s.starts_with(kPrivatePrefix)) panic("private_key must start with '🗝️-' prefix");
    auto seed = unhex(s.substr(kPrivatePrefix.size()));
    if (!seed) panic("Invalid hex string in private_key_hex");
    if (seed->size() != 32) panic(fmt::format("Ed25519 private key must be exactly 32 bytes, got {}", seed->size()));
    Pkey k(EVP_PKEY_new_raw_private_key(EVP_PKEY_ED25519, nullptr, seed->data(), 32));
    std::fill(seed->begin(), seed->end(), 0);
    std::unique_ptr<EVP_MD_CTX, MdFree> ctx(EVP_MD_CTX_new());
    std::array<std::uint8_t, 64> sig{};
    std::size_t n = sig.size();
    if (!k || !ctx || EVP_DigestSignInit(ctx.get(), nullptr, nullptr, nullptr, k.get()) != 1 ||
        EVP_DigestSign(ctx.get(), sig.data(), &n, message.data(), message.size()) != 1 || n != 64)
        panic("signature operation failed");
    const std::string text_form = std::string(kSignaturePrefix) + hex(sig);
    return mem::EntityMut(std::string_view("Ed25519Signature"), mem::Shelf::Default)
        .add_field(std::string_view("signature"), std::string_view(text_form))
        .freeze();
}

bool verify(std::span<const std::uint8_t> message, const Entity_& signature, const Entity_& key) {
    const auto pub = string_field(key, "public_key");
    if (!pub) panic("Ed25519KeyPair must have 'public_key' field");
    const auto sig = string_field(signature, "signature");
    if (!sig) panic("Ed25519Signature must have 'signature' field");
    if (!pub->starts_with(kPublicPrefix) || !sig->starts_with(kSignaturePrefix)) return false;
    const auto pub_bytes = unhex(std::string_view(*pub).substr(kPublicPrefix.size()));
    const auto sig_bytes = unhex(std::string_view(*sig).substr(kSignaturePrefix.size()));
    if (!pub_bytes || !sig_bytes || pub_bytes->size() != 32 || sig_bytes->size() != 64) return false;
    Pkey k(EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, pub_bytes->data(), 32));
    if (!k) return false;
    std::unique_ptr<EVP_MD_CTX, MdFree> ctx(EVP_MD_CTX_new());
    if (!ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, k.get()) != 1) return false;
    return EVP_DigestVerify(ctx.get(), sig_bytes->data(), 64, message.data(), message.size()) == 1;
}

}  // namespace qel::qel_functions::signing

namespace signing = qel::qel_functions::signing;

QEL_COMPILED_METHOD(ed25519_generate_key_pair, 83fa2b333b77ee452186, 0f030cf400d7b8122c9c, Entity_, (Nil_, _x)) {
    (void)_x;
    return *qel::layout_types::Any0_::from(signing::generate_key_pair()).narrow<qel::layout_types::Entity_>();
}

QEL_COMPILED_METHOD(ed25519_key_pair_is_valid, eeda9c5847ef535ed8ac, 19f6a647c87e07b23c1e, Bool_, (Entity_, key_pair)) {
    return qel::layout_types::Bool_::from_native(signing::key_pair_is_valid(key_pair));
}

QEL_COMPILED_METHOD(ed25519_sign, 1f6f66cc1bf6b1e7f1f8, 81987aa7987987ad7e7f, Entity_, (Bytes_, bytes_to_sign),
                    (Entity_, ed25519_keypair)) {
    return *qel::layout_types::Any0_::from(signing::sign(bytes_to_sign.data_as_bytes(), ed25519_keypair))
                .narrow<qel::layout_types::Entity_>();
}

QEL_COMPILED_METHOD(ed25519_verify, 31c22a9cfc32222a04d6, 634e17d000be21be4d67, Bool_, (Bytes_, bytes_to_verify),
                    (Entity_, signature), (Entity_, ed25519_key)) {
    return qel::layout_types::Bool_::from_native(signing::verify(bytes_to_verify.data_as_bytes(), signature, ed25519_key));
}
