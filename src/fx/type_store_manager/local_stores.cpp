#include "fx/type_store_manager/local_stores.hpp"

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <random>
#include <sstream>
#include <unordered_map>
#include <vector>

#include <fmt/format.h>

#include "fx/type_store_manager/entity_type_encoding.hpp"
#include "fx/type_store_manager/builtin_entity_types.hpp"
#include "kit/lazy_cell.hpp"
#include "kit/poison_mutex.hpp"

namespace qel::fx::type_store_manager {
namespace {

// Hashing keyed with a per-process random key, so that names chosen from outside cannot aim at
// one bucket.
std::uint64_t process_hash_key() {
    static const std::uint64_t key = [] {
        std::random_device rd;
        return (static_cast<std::uint64_t>(rd()) << 32) ^ rd();
    }();
    return key;
}

std::uint64_t mix(std::uint64_t x) noexcept {
    x ^= x >> 33;
    x *= 0xff51afd7ed558ccdULL;
    x ^= x >> 33;
    x *= 0xc4ceb9fe1a85ec53ULL;
    x ^= x >> 33;
    return x;
}

struct KeyedNameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const noexcept {
        return mix(std::hash<std::string_view>{}(s) ^ process_hash_key());
    }
};
struct KeyedTokenHash {
    std::size_t operator()(const EntityTypeToken& t) const noexcept {
        return mix(token_value(t) ^ process_hash_key());
    }
};

using NameToToken = std::unordered_map<std::string, EntityTypeToken, KeyedNameHash, std::equal_to<>>;
using TokenToName = std::unordered_map<EntityTypeToken, std::string, KeyedTokenHash>;

struct TwoWayMap {
    NameToToken forward;
    TokenToName reverse;
};

// The write-backs of a local type database, over its built-in content.
class LocalTypeDb {
public:
    using BuiltinToken = std::optional<EntityTypeToken> (*)(std::string_view) noexcept;
    using BuiltinName = std::optional<std::string_view> (*)(const EntityTypeToken&) noexcept;

    LocalTypeDb(BuiltinToken t, BuiltinName n) : builtin_token_(t), builtin_name_(n) {}

    std::optional<EntityTypeToken> token(std::string_view name) {
        if (auto t = builtin_token_(name)) return t;
        auto g = maps_.lock_or_panic();
        auto it = g->forward.find(name);
        if (it == g->forward.end()) return std::nullopt;
        return it->second;
    }
    std::optional<std::string> name(const EntityTypeToken& token) {
        if (auto n = builtin_name_(token)) return std::string(*n);
        auto g = maps_.lock_or_panic();
        auto it = g->reverse.find(token);
        if (it == g->reverse.end()) return std::nullopt;
        return it->second;
    }
    // A dictionary insert replaces the value under an existing key; so does this.
    // The write-backs, copied out first so that no lock is held while `visit` runs.
    std::vector<std::pair<std::string, EntityTypeToken>> written() {
        auto g = maps_.lock_or_panic();
        return {g->forward.begin(), g->forward.end()};
    }
    void insert(std::string_view name, const EntityTypeToken& token) {
        auto g = maps_.lock_or_panic();
        g->forward.insert_or_assign(std::string(name), token);
        g->reverse.insert_or_assign(token, std::string(name));
    }

private:
    BuiltinToken builtin_token_;
    BuiltinName builtin_name_;
    kit::PoisonMutex<TwoWayMap> maps_;
};

LocalTypeDb& entity_db() {
    static LocalTypeDb db(&builtin_entity_type_token, &builtin_entity_type_name);
    return db;
}
LocalTypeDb& relation_db() {
    static LocalTypeDb db(&builtin_relation_type_token, &builtin_relation_type_name);
    return db;
}

// GENERATED_ET_CACHE: created by the first registration, never destroyed.
std::atomic<kit::PoisonMutex<TwoWayMap>*> g_generated_cache{nullptr};

kit::PoisonMutex<TwoWayMap>& generated_cache_create() {
    static kit::PoisonMutex<TwoWayMap>* cache = [] {
        auto* c = new kit::PoisonMutex<TwoWayMap>();
        g_generated_cache.store(c, std::memory_order_release);
        return c;
    }();
    return *cache;
}

std::optional<std::string> getenv_text(const char* name) {
    const char* v = std::getenv(name);
    if (!v) return std::nullopt;
    return std::string(v);
}

std::string expand_home(std::string_view path, std::optional<std::string_view> home) {
    if (path.starts_with("~/") && home) return std::string(*home) + std::string(path.substr(1));
    return std::string(path);
}

bool is_directory(const std::string& p) {
    std::error_code ec;
    return !p.empty() && std::filesystem::is_directory(p, ec);
}

}  // namespace

std::optional<EntityTypeToken> local_entity_type_db_token(std::string_view name) { return entity_db().token(name); }
std::optional<std::string> local_entity_type_db_name(const EntityTypeToken& token) { return entity_db().name(token); }
void local_entity_type_db_insert(std::string_view name, const EntityTypeToken& token) {
    entity_db().insert(name, token);
}

std::optional<RelationTypeToken> local_relation_type_db_token(std::string_view name) {
    return relation_db().token(name);
}
std::optional<std::string> local_relation_type_db_name(const RelationTypeToken& token) {
    return relation_db().name(token);
}
void local_relation_type_db_insert(std::string_view name, const RelationTypeToken& token) {
    relation_db().insert(name, token);
}

void for_each_local_entity_type_pair(const std::function<void(std::string_view, const EntityTypeToken&)>& visit) {
    for_each_builtin_entity_type(visit);
    for (const auto& [name, token] : entity_db().written()) visit(name, token);
    std::vector<std::pair<std::string, EntityTypeToken>> generated;
    if (auto* cache = g_generated_cache.load(std::memory_order_acquire)) {
        auto g = cache->lock_or_panic();
        generated.assign(g->forward.begin(), g->forward.end());
    }
    for (const auto& [name, token] : generated) visit(name, token);
}

void for_each_local_relation_type_pair(const std::function<void(std::string_view, const RelationTypeToken&)>& visit) {
    for_each_builtin_relation_type(visit);
    for (const auto& [name, token] : relation_db().written()) visit(name, token);
}

std::optional<EntityTypeToken> generated_cache_lookup_forward(std::string_view name) {
    auto* cache = g_generated_cache.load(std::memory_order_acquire);
    if (!cache) return std::nullopt;
    auto g = cache->lock_or_panic();
    auto it = g->forward.find(name);
    if (it == g->forward.end()) return std::nullopt;
    return it->second;
}

std::optional<std::string> generated_cache_lookup_reverse(const EntityTypeToken& token) {
    auto* cache = g_generated_cache.load(std::memory_order_acquire);
    if (!cache) return std::nullopt;
    auto g = cache->lock_or_panic();
    auto it = g->reverse.find(token);
    if (it == g->reverse.end()) return std::nullopt;
    return it->second;
}

std::optional<std::filesystem::path> decide_vault_path(std::optional<std::string_view> qel_vault_dir,
                                                       std::optional<std::string_view> home,
                                                       std::optional<std::string_view> config_text) {
    if (qel_vault_dir) {
        std::string p = expand_home(*qel_vault_dir, home);
        if (is_directory(p)) return std::filesystem::path(p);
    }
    if (!home || !config_text) return std::nullopt;
    std::string_view text = *config_text;
    auto at = text.find("vault_=");
    if (at == std::string_view::npos) return std::nullopt;
    auto bracket = text.find('[', at);
    if (bracket == std::string_view::npos) return std::nullopt;
    std::string_view rest = text.substr(bracket + 1);
    char mark = '\'';
    auto open = rest.find('\'');
    if (open == std::string_view::npos) {
        mark = '"';
        open = rest.find('"');
        if (open == std::string_view::npos) return std::nullopt;
    }
    auto close = rest.find(mark, open + 1);
    if (close == std::string_view::npos) return std::nullopt;
    std::string p = expand_home(rest.substr(open + 1, close - open - 1), home);
    if (is_directory(p)) return std::filesystem::path(p);
    return std::nullopt;
}

std::optional<std::filesystem::path> get_vault_path_lightweight() {
    static const std::optional<std::filesystem::path> path = [] {
        auto vault = getenv_text("QEL_VAULT_DIR");
        auto home = getenv_text("HOME");
        std::optional<std::string> config;
        if (home) {
            std::ifstream in(*home + "/.config/qel/config.nuv.py", std::ios::binary);
            if (in) {
                std::ostringstream ss;
                ss << in.rdbuf();
                if (!in.bad()) config = ss.str();
            }
        }
        std::optional<std::string_view> v, h, c;
        if (vault) v = *vault;
        if (home) h = *home;
        if (config) c = *config;
        return decide_vault_path(v, h, c);
    }();
    return path;
}

// The vault cache file holds a dictionary value; until such values can be read and built, the
// cache is neither read nor written (see the seam note in the header).
std::optional<EntityTypeToken> vault_cache_lookup_encoding(std::string_view) { return std::nullopt; }
std::optional<std::string> vault_cache_lookup_name(const EntityTypeToken&) { return std::nullopt; }
void vault_cache_insert_and_persist(std::string_view, const EntityTypeToken&) {}

std::expected<void, std::string> check_mapping(std::string_view name, const EntityTypeToken& token,
                                               const std::optional<EntityTypeToken>& known_token,
                                               const std::optional<std::string>& known_name) {
    if (known_token && *known_token != token)
        return std::unexpected(fmt::format("Entity type conflict for ET.{}: existing {}, requested {}", name,
                                           token_hex(*known_token), token_hex(token)));
    if (known_name && *known_name != name)
        return std::unexpected(fmt::format("Entity type encoding {} already names ET.{}, cannot name ET.{}",
                                           token_hex(token), *known_name, name));
    return {};
}

std::expected<void, std::string> register_local_entity_type_mappings(
    std::span<const std::pair<std::string, EntityTypeToken>> pairs) {
    if (pairs.empty()) return {};
    // First pass, without the cache's mutex: the name rule and the stores outside the cache.
    for (const auto& [name, token] : pairs) {
        if (!is_valid_entity_type_name(name))
            return std::unexpected("Entity type name must be strict PascalCase: " + name);
        std::optional<EntityTypeToken> known_token = entity_type_lookup_bootstrap(name);
        if (!known_token) known_token = local_entity_type_db_token(name);
        if (!known_token) known_token = vault_cache_lookup_encoding(name);
        std::optional<std::string> known_name;
        if (auto b = entity_type_name_lookup_bootstrap(token)) known_name = std::string(*b);
        if (!known_name) known_name = local_entity_type_db_name(token);
        if (!known_name) known_name = vault_cache_lookup_name(token);
        if (auto ok = check_mapping(name, token, known_token, known_name); !ok) return ok;
    }
    // Second pass under the mutex settles races between registrations.
    auto guard = generated_cache_create().lock_or_panic();
    TwoWayMap batch;
    for (const auto& [name, token] : pairs) {
        std::optional<EntityTypeToken> known_token;
        if (auto it = guard->forward.find(name); it != guard->forward.end()) known_token = it->second;
        else if (auto b = batch.forward.find(name); b != batch.forward.end()) known_token = b->second;
        std::optional<std::string> known_name;
        if (auto it = guard->reverse.find(token); it != guard->reverse.end()) known_name = it->second;
        else if (auto b = batch.reverse.find(token); b != batch.reverse.end()) known_name = b->second;
        if (auto ok = check_mapping(name, token, known_token, known_name); !ok) return ok;
        batch.forward.insert_or_assign(name, token);
        batch.reverse.insert_or_assign(token, name);
    }
    for (auto& [n, t] : batch.forward) guard->forward.insert_or_assign(n, t);
    for (auto& [t, n] : batch.reverse) guard->reverse.insert_or_assign(t, n);
    return {};
}

}  // namespace qel::fx::type_store_manager
