#include "fx/type_store_manager/entity_type_encodings.hpp"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/format.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include "fx/log_store/log_store.hpp"
#include "fx/type_store_manager/entity_type_encoding.hpp"
#include "fx/type_store_manager/builtin_entity_types.hpp"
#include "fx/type_store_manager/local_stores.hpp"
#include "fx/type_store_manager/parent_request.hpp"
#include "kit/lazy_cell.hpp"
#include "kit/panic.hpp"

namespace qel::fx::type_store_manager {
namespace {

constexpr EntityTypeToken kEventToken{0xb4, 0xe8, 0x59, 0xda, 0xed};
constexpr EntityTypeToken kEntityTypeGetOrCreateToken{0x0c, 0x57, 0x7a, 0x97, 0x68};
constexpr EntityTypeToken kEntityTypeEncodingResponseToken{0x5b, 0x1d, 0x45, 0xf4, 0x24};
constexpr double kParentTimeoutSeconds = 3.0;

thread_local bool IN_PELMARIX_REQUEST = false;

std::atomic<int> g_policy_override{-1};

std::mt19937_64& thread_rng() {
    thread_local std::mt19937_64 rng = [] {
        std::random_device rd;
        std::seed_seq seq{rd(), rd(), rd(), rd(), rd(), rd(), rd(), rd()};
        return std::mt19937_64(seq);
    }();
    return rng;
}

bool is_valid_utf8(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        std::size_t n;
        char32_t cp;
        if (c < 0x80) { ++i; continue; }
        if ((c & 0xe0) == 0xc0) { n = 1; cp = c & 0x1f; }
        else if ((c & 0xf0) == 0xe0) { n = 2; cp = c & 0x0f; }
        else if ((c & 0xf8) == 0xf0) { n = 3; cp = c & 0x07; }
        else return false;
        for (std::size_t k = 1; k <= n; ++k) {
            if (i + k >= s.size()) return false;
            unsigned char d = static_cast<unsigned char>(s[i + k]);
            if ((d & 0xc0) != 0x80) return false;
            cp = (cp << 6) | (d & 0x3f);
        }
        static constexpr char32_t kMin[] = {0, 0x80, 0x800, 0x10000};
        if (cp < kMin[n] || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff)) return false;
        i += n + 1;
    }
    return true;
}

std::string to_lower_unicode(std::string_view s) {
    std::string out;
    icu::UnicodeString::fromUTF8(icu::StringPiece(s.data(), static_cast<std::int32_t>(s.size())))
        .toLower(icu::Locale::getRoot())
        .toUTF8String(out);
    return out;
}

std::string policy_word(UnknownEntityTypePolicy p) {
    return p == UnknownEntityTypePolicy::Persist ? "persist" : "generate";
}

std::string os_error_text(int err) { return fmt::format("{} (os error {})", std::strerror(err), err); }

// Logs an `Event` of the type store at `level` when the global level allows it; nothing is built
// otherwise.
template <class Fields>
void log_type_store_event(double level, Fields&& make_fields) {
    if (!log_store::log_level_allows(level)) return;
    log_store::add_pre_enriched_log_bytes_at_level(
        2, log_store::encode_record_entity(log_store::RecordEntity{kEventToken, make_fields()}), level);
}

// The bootstrap table, the generated cache and the local database, in that order.
std::optional<EntityTypeToken> lookup_first_stores(std::string_view name) {
    if (auto t = entity_type_lookup_bootstrap(name)) return t;
    if (auto t = generated_cache_lookup_forward(name)) return t;
    return local_entity_type_db_token(name);
}

std::expected<EntityTypeToken, ErrorWithoutUID_> encoding_error(std::string description) {
    return std::unexpected(make_error_value("GetEntityTypeEncoding", std::move(description)));
}

}  // namespace

std::expected<UnknownEntityTypePolicy, std::string> parse_unknown_entity_type_policy(
    std::optional<std::string_view> value) {
    if (!value || !is_valid_utf8(*value)) return UnknownEntityTypePolicy::FromParentOrError;
    std::string v = to_lower_unicode(*value);
    if (v == "always_error") return UnknownEntityTypePolicy::AlwaysError;
    if (v == "from_parent_or_error" || v == "error" || v == "fail") return UnknownEntityTypePolicy::FromParentOrError;
    if (v == "generate") return UnknownEntityTypePolicy::Generate;
    if (v == "persist") return UnknownEntityTypePolicy::Persist;
    return std::unexpected(fmt::format(
        "Invalid QEL_UNKNOWN_ENTITY_TYPE='{}'. Valid values: always_error, from_parent_or_error, error, generate, persist",
        v));
}

UnknownEntityTypePolicy get_unknown_entity_type_policy() {
    if (int o = g_policy_override.load(std::memory_order_relaxed); o >= 0)
        return static_cast<UnknownEntityTypePolicy>(o);
    static kit::LazyCell<UnknownEntityTypePolicy> UNKNOWN_ENTITY_TYPE_POLICY;
    return UNKNOWN_ENTITY_TYPE_POLICY.get_or_init([] {
        const char* raw = std::getenv("QEL_UNKNOWN_ENTITY_TYPE");
        std::optional<std::string_view> v;
        if (raw) v = raw;
        auto p = parse_unknown_entity_type_policy(v);
        if (!p) panic(p.error());
        return *p;
    });
}

void override_unknown_entity_type_policy_for_testing(std::optional<UnknownEntityTypePolicy> policy) {
    g_policy_override.store(policy ? static_cast<int>(*policy) : -1, std::memory_order_relaxed);
}

std::expected<void, std::string> refresh_namespace_entity_types() { return {}; }

std::optional<EntityTypeToken> lookup_local_encoding(std::string_view name) {
    if (auto t = lookup_first_stores(name)) return t;
    return vault_cache_lookup_encoding(name);
}

std::expected<EntityTypeToken, std::string> resolve_entity_type_encoding(std::string_view name) {
    // The built-in table answers first: registration refuses any pair that contradicts it, so the
    // generated cache can never give a built-in name another token, and the common case takes no
    // lock.
    if (auto t = builtin_entity_type_token(name)) return *t;
    if (auto t = generated_cache_lookup_forward(name)) return *t;
    if (auto t = lookup_local_encoding(name)) return *t;
    if (auto r = refresh_namespace_entity_types(); !r) return std::unexpected(r.error());
    if (auto t = lookup_local_encoding(name)) return *t;

    auto inner = get_entity_type_encoding_inner(name, false);
    if (inner) return *inner;
    std::string reason = error_value_text(inner.error());

    UnknownEntityTypePolicy policy = get_unknown_entity_type_policy();
    if (policy == UnknownEntityTypePolicy::AlwaysError || policy == UnknownEntityTypePolicy::FromParentOrError)
        return std::unexpected(
            fmt::format("💥💥 Entity type '{}' not found in local cache or pelmarix: {} 💥💥", name, reason));

    auto token = generated_cache_insert(name);
    if (!token) return std::unexpected(token.error());
    vault_cache_insert_and_persist(name, *token);

    if (policy == UnknownEntityTypePolicy::Persist) {
        if (auto path = developer_encoding_file_path("fragments/entity_type_encodings.nuv.py")) {
            std::fputs(fmt::format("👉 new entity type created: {}, writing encoding to {}\n", name, *path).c_str(),
                       stdout);
            std::fflush(stdout);
            if (auto w = write_ent_encoding_to_file(name, *token, *path); !w)
                std::fputs(("⚠️ QEL_UNKNOWN_ENTITY_TYPE=persist but failed to write: " + w.error() + "\n").c_str(),
                           stderr);
        } else {
            std::fputs("⚠️ QEL_UNKNOWN_ENTITY_TYPE=persist but QEL_SRC_DIR not set — encoding is ephemeral only\n",
                       stderr);
        }
    }

    log_type_store_event(2.0, [&] {
        return std::vector<std::pair<std::string, log_store::RecordFieldValue>>{
            {"what", std::string("AutoRegisteredEntityType")},
            {"name", std::string(name)},
            {"encoding", token_hex(*token)},
            {"policy", policy_word(policy)},
            {"reason", reason},
            {"timestamp", log_store::unix_seconds_now()},
            {"level", 2.0},
        };
    });
    return *token;
}

std::expected<EntityTypeToken, ErrorWithoutUID_> get_entity_type_encoding_inner(std::string_view name, bool refresh) {
    if (!is_valid_entity_type_name(name))
        return encoding_error("Entity type name must be strict PascalCase: " + std::string(name));
    if (auto t = lookup_first_stores(name)) return *t;
    if (auto t = vault_cache_lookup_encoding(name)) {
        local_entity_type_db_insert(name, *t);
        return *t;
    }
    if (refresh) {
        if (auto r = refresh_namespace_entity_types(); !r) return encoding_error(r.error());
        if (auto t = lookup_local_encoding(name)) return *t;
    }
    if (get_unknown_entity_type_policy() != UnknownEntityTypePolicy::FromParentOrError)
        return encoding_error(fmt::format("EntityType not found in local cache: {} (pelmarix lookup skipped)", name));

    log_type_store_event(1.0, [&] {
        return std::vector<std::pair<std::string, log_store::RecordFieldValue>>{
            {"what", std::string("GetEntityTypeEncodingFromPelmarix")},
            {"name", std::string(name)},
            {"timestamp", log_store::unix_seconds_now()},
            {"level", 1.0},
        };
    });
    std::fputs(fmt::format("🔍 requesting entity type encoding from pelmarix: {}\n", name).c_str(), stderr);

    if (IN_PELMARIX_REQUEST)
        return encoding_error(fmt::format("EntityType not found: {} (re-entrant pelmarix request skipped)", name));

    ParentRequest request{"EntityTypeGetOrCreate", kEntityTypeGetOrCreateToken, "name", std::string(name)};
    IN_PELMARIX_REQUEST = true;
    std::expected<ParentReply, ErrorWithoutUID_> reply;
    try {
        reply = send_request_to_pelmarix(request, kParentTimeoutSeconds);
    } catch (...) {
        IN_PELMARIX_REQUEST = false;
        throw;
    }
    IN_PELMARIX_REQUEST = false;

    if (!reply) return std::unexpected(std::move(reply.error()));
    if (!reply->is_entity) return encoding_error("pelmarix response was not an entity");
    if (reply->type_token == kEntityTypeEncodingResponseToken) {
        const ReplyFieldValue* enc = reply->field("encoding");
        if (!enc) return encoding_error("pelmarix EntityTypeEncodingResponse missing 'encoding' field");
        const auto* bytes = std::get_if<ReplyBytes>(enc);
        if (!bytes) return encoding_error("pelmarix 'encoding' field was not Bytes");
        if (bytes->bytes.size() != 5)
            return encoding_error(fmt::format("Expected 5-byte encoding, got {} bytes", bytes->bytes.size()));
        EntityTypeToken token;
        std::copy(bytes->bytes.begin(), bytes->bytes.end(), token.begin());
        std::pair<std::string, EntityTypeToken> pair{std::string(name), token};
        if (auto r = register_local_entity_type_mappings({&pair, 1}); !r) return encoding_error(r.error());
        local_entity_type_db_insert(name, token);
        vault_cache_insert_and_persist(name, token);
        log_type_store_event(1.0, [&] {
            return std::vector<std::pair<std::string, log_store::RecordFieldValue>>{
                {"what", std::string("CachedEntityTypeFromPelmarix")},
                {"name", std::string(name)},
                {"encoding", token_hex(token)},
                {"timestamp", log_store::unix_seconds_now()},
                {"level", 1.0},
            };
        });
        return token;
    }
    if (const ReplyFieldValue* reason = reply->field("reason"))
        if (const auto* text = std::get_if<std::string>(reason)) return encoding_error(*text);
    return encoding_error("pelmarix returned an unexpected response type");
}

EntityTypeToken random_token() {
    std::uint64_t r = thread_rng()();
    return token_from_value(r);
}

std::expected<EntityTypeToken, std::string> generated_cache_insert(std::string_view name) {
    for (int attempt = 0; attempt < 16; ++attempt) {
        if (auto t = lookup_first_stores(name)) return *t;
        if (auto t = vault_cache_lookup_encoding(name)) return *t;
        EntityTypeToken token = random_token();
        std::pair<std::string, EntityTypeToken> pair{std::string(name), token};
        auto r = register_local_entity_type_mappings({&pair, 1});
        if (r) return token;
        if (r.error().starts_with("Cannot read")) return std::unexpected(r.error());
    }
    return std::unexpected("Could not allocate a unique entity type encoding for " + std::string(name));
}

std::string fresh_platonic_uid_text() {
    std::string out = "🍃-";
    auto& rng = thread_rng();
    static constexpr char kHex[] = "0123456789abcdef";
    for (int i = 0; i < 20; ++i) out += kHex[static_cast<std::uint32_t>(rng()) >> 28];
    return out;
}

std::optional<std::string> developer_encoding_file_path(std::string_view file_name) {
    const char* dir = std::getenv("QEL_SRC_DIR");
    if (!dir) return std::nullopt;
    std::string path = dir;
    if (!path.ends_with('/')) path += '/';
    return path + std::string(file_name);
}

std::expected<void, std::string> append_line_to_encoding_list(const std::filesystem::path& path,
                                                              const std::string& line) {
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) return std::unexpected(os_error_text(errno));
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};

    std::string text;
    char buf[8192];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            return std::unexpected(os_error_text(errno));
        }
        if (n == 0) break;
        text.append(buf, static_cast<std::size_t>(n));
    }

    auto is_space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
    auto write_all = [&](std::string_view s) -> std::expected<void, std::string> {
        while (!s.empty()) {
            ssize_t n = ::write(fd, s.data(), s.size());
            if (n < 0) {
                if (errno == EINTR) continue;
                return std::unexpected(os_error_text(errno));
            }
            s.remove_prefix(static_cast<std::size_t>(n));
        }
        return {};
    };

    std::string out;
    if (text.empty()) {
        out = "[\n" + line + "\n]\n";
    } else {
        std::string_view t = text;
        while (!t.empty() && is_space(t.back())) t.remove_suffix(1);
        while (!t.empty() && t.back() == ']') t.remove_suffix(1);
        while (!t.empty() && is_space(t.back())) t.remove_suffix(1);
        while (!t.empty() && t.back() == ',') t.remove_suffix(1);
        if (::ftruncate(fd, static_cast<off_t>(t.size())) != 0) return std::unexpected(os_error_text(errno));
        if (::lseek(fd, static_cast<off_t>(t.size()), SEEK_SET) < 0) return std::unexpected(os_error_text(errno));
        std::string_view inner = t;
        while (!inner.empty() && is_space(inner.front())) inner.remove_prefix(1);
        // A list without any entry ("[") takes its first line without a separating comma.
        if (!t.empty() && t.back() == '[') out = "\n";
        else if (!inner.empty()) out = ",\n";
        out += line + "\n]\n";
    }
    return write_all(out);
}

std::expected<void, std::string> write_ent_encoding_to_file(std::string_view name, const EntityTypeToken& token,
                                                            const std::filesystem::path& path) {
    std::string line = fmt::format("    ET.EntityTypeEncoding('{}', encoding=bytes({}), name='{}'),",
                                   fresh_platonic_uid_text(), token_debug(token), name);
    return append_line_to_encoding_list(path, line);
}

}  // namespace qel::fx::type_store_manager
