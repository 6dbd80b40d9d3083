#include "fx/type_store_manager/entity_type_encoding.hpp"

#include <atomic>

#include "fx/type_store_manager/entity_type_encodings.hpp"
#include "kit/panic.hpp"

namespace qel::fx::type_store_manager {
namespace {

struct BootstrapPair {
    std::string_view name;
    EntityTypeToken token;
};

// Ordered by name length, so a lookup compares lengths before bytes.
constexpr BootstrapPair kBootstrap[] = {
    {"Z", {0xb4, 0x7b, 0x4e, 0x93, 0x45}},
    {"City", {0x19, 0x47, 0x21, 0x06, 0xe2}},
    {"Unit", {0xa5, 0xc0, 0x7d, 0xd9, 0x66}},
    {"Color", {0xa2, 0x49, 0xa0, 0x8c, 0xa3}},
    {"Country", {0xc6, 0x63, 0xc7, 0x9b, 0xa3}},
    {"Currency", {0x2b, 0x52, 0xc4, 0xa1, 0xc3}},
    {"MemWrite", {0x6a, 0x49, 0x63, 0xde, 0x63}},
    {"DictDatabase", {0x6f, 0xfc, 0x1c, 0xa6, 0xf8}},
    {"MmapAnonymous", {0x47, 0xe9, 0x0e, 0xb3, 0xc3}},
    {"ShelfAllocator", {0xe4, 0xd7, 0x46, 0x04, 0xd1}},
    {"MethodDefinition", {0xe7, 0xb1, 0x2b, 0x77, 0xc7}},
    {"ScratchAllocator", {0xd4, 0x78, 0xd8, 0xb4, 0x31}},
    {"FunctionDefinition", {0x4c, 0x1f, 0x77, 0x11, 0x05}},
    {"MathematicalConcept", {0x52, 0xa9, 0x1c, 0xc8, 0xb8}},
    {"MethodDefinitionPython", {0x9d, 0x23, 0x9e, 0x5d, 0x6b}},
};

std::atomic<EncodingResolver> g_resolver{nullptr};

}  // namespace

std::optional<EntityTypeToken> entity_type_lookup_bootstrap(std::string_view name) noexcept {
    if (name.empty() || name.size() > 22) return std::nullopt;
    for (const auto& p : kBootstrap)
        if (p.name.size() == name.size() && p.name == name) return p.token;
    return std::nullopt;
}

std::optional<std::string_view> entity_type_name_lookup_bootstrap(const EntityTypeToken& token) noexcept {
    for (const auto& p : kBootstrap)
        if (p.token[0] == token[0] && p.token == token) return p.name;
    return std::nullopt;
}

bool is_valid_entity_type_name(std::string_view name) noexcept {
    if (name.empty() || name[0] < 'A' || name[0] > 'Z') return false;
    for (char c : name.substr(1)) {
        bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
        if (!ok) return false;
    }
    return true;
}

std::expected<EntityTypeToken, std::string> get_or_generate_encoding(std::string_view name) {
    if (!is_valid_entity_type_name(name))
        return std::unexpected("💥💥 Entity type name must be strict PascalCase: " + std::string(name) +
                               " 💥💥");
    if (auto t = entity_type_lookup_bootstrap(name)) return *t;
    if (auto resolver = g_resolver.load(std::memory_order_acquire)) return resolver(name);
    return resolve_entity_type_encoding(name);
}

void install_encoding_resolver(EncodingResolver resolver) noexcept {
    g_resolver.store(resolver, std::memory_order_release);
}

}  // namespace qel::fx::type_store_manager
