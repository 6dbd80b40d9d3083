#include "fx/codebase_manager_interface/codebase_db.hpp"

#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <mutex>
#include <optional>
#include <string>

#include "fx/dbms/create_db.hpp"
#include "fx/effect_dispatch/handler_convention.hpp"
#include "fx/effect_dispatch/run_effect.hpp"
#include "fx/local_file_io/expand_tilde.hpp"
#include "fx/type_store_manager/entity_type_encoding.hpp"
#include "kit/panic.hpp"
#include "layout_types/array_iterators.hpp"
#include "layout_types/inline_number.hpp"
#include "layout_types/uid_handles.hpp"
#include "qel_functions/effects/fx_construction.hpp"
#include "various/memory/builders.hpp"
#include "various/utf8.hpp"

namespace qel::fx::codebase_manager_interface {
namespace {

using layout_types::Any0_;
using layout_types::Any0Variant;
using effect_dispatch::EffectRequest;
using qel_functions::effects::fx_instance_of;

constexpr std::string_view kActivate = "ActivateCodebaseDB";

void write_line(int fd, std::string_view text) {
    std::string line(text);
    line += '\n';
    std::size_t done = 0;
    while (done < line.size()) {
        const ssize_t n = ::write(fd, line.data() + done, line.size() - done);
        if (n <= 0) return;  // a closed stream loses the announcement, not the database
        done += static_cast<std::size_t>(n);
    }
}

layout_types::EntityType_ dict_database_type() {
    auto token = type_store_manager::get_or_generate_encoding("DictDatabase");
    if (!token) qel::panic("ErrorType: Could not get or generate encoding in constructor");
    return layout_types::EntityType_::from_token(token->data());
}

Any0_ string_value(std::string_view text) {
    return layout_types::to_any0(various::memory::StringMut(various::memory::Shelf::Default).push(text).freeze());
}

bool is_error(const Any0_& v) { return v.narrow<layout_types::Error_>().has_value(); }

bool is_database_handle(const Any0_& v) {
    return layout_types::is_uid_handle_layout(v.variant()) && v.variant() != Any0Variant::SignalReified;
}

std::optional<Any0_> entity_field(const layout_types::Entity_& entity, std::string_view name) {
    return EffectRequest(entity, "").field(name);
}

Any0_ run(std::string_view effect, std::initializer_list<qel_functions::effects::FxField> fields) {
    const layout_types::FXInstance_ fx = fx_instance_of(effect, fields);
    return effect_dispatch::run_fx_instance(fx);
}

Any0_ activation_error(std::string_view description) { return effect_dispatch::handler_error(kActivate, description); }

Any0_ create_fallback_in_memory_db(std::string_view reason) {
    write_line(2, fmt::format("\xE2\x9A\xA0\xEF\xB8\x8F  WARNING: {}", reason));
    write_line(2, "\xE2\x9A\xA0\xEF\xB8\x8F  Creating temporary in-memory codebase database.");
    const Any0_ type = Any0_::from(dict_database_type());
    const Any0_ persistence = string_value("in_memory");
    const Any0_ size = layout_types::inline_number<std::int32_t>(10, 1'073'741'824);
    const Any0_ result = run("CreateDB", {{"type", type}, {"persistence", persistence}, {"size_to_reserve", size}});
    if (!is_database_handle(result))
        return activation_error("Failed to create fallback database: " + result.repr());
    return effect_dispatch::success_entity("\xE2\x9C\x85 Created temporary in-memory codebase database",
                                           {{"db", result}, {"warning", std::string_view("Data will be lost when process exits")}});
}

// The parent directory and the last component of a path, as the vault's directory is created
// from them: a path with no parent (a root, the empty path) has the parent "."; one without a
// last component ("..", a root) is its own name. Trailing slashes name no component.
std::pair<std::string, std::string> parent_and_name(std::string_view path) {
    std::string_view p = path;
    while (p.size() > 1 && p.back() == '/') p.remove_suffix(1);
    if (p.empty() || p == "/") return {".", std::string(path)};
    const std::size_t slash = p.rfind('/');
    const std::string_view name = slash == std::string_view::npos ? p : p.substr(slash + 1);
    std::string_view parent = slash == std::string_view::npos ? std::string_view{} : p.substr(0, slash);
    while (parent.size() > 1 && parent.back() == '/') parent.remove_suffix(1);
    if (slash == 0) parent = "/";
    return {various::utf8_lossy(parent), name == ".." ? std::string(path) : various::utf8_lossy(name)};
}

Any0_ activate_codebase_db() {
    const Any0_ config = run("ReadQelUserConfig", {});
    auto entity = config.narrow<layout_types::Entity_>();
    if (!entity) return create_fallback_in_memory_db("No user configuration found");
    const auto vaults = entity_field(*entity, "vault_");
    const auto array = vaults ? vaults->narrow<layout_types::Array_>() : std::nullopt;
    if (!array || array->is_empty()) return create_fallback_in_memory_db("User config vault_ field missing or empty");
    const auto first = array->into_iter().next();
    const auto vault_text = first ? first->narrow<layout_types::String_>() : std::nullopt;
    if (!vault_text) return create_fallback_in_memory_db("First vault path is not a valid string");
    const auto vault = local_file_io::expand_tilde(vault_text->as_str());
    if (!vault) return create_fallback_in_memory_db("Failed to expand vault path: " + vault.error());
    const std::string db_path = *vault + "/codebase_db.qel";

    const Any0_ activated = run("ActivateDB", {{"path", string_value(db_path)}});
    if (!is_error(activated)) {
        auto success = activated.narrow<layout_types::Entity_>();
        if (!success) qel::panic("ActivateDB returned neither an entity nor an error value: " + activated.repr());
        const auto db = entity_field(*success, "db");
        if (!db) qel::panic("ActivateDB should return db handle");
        return effect_dispatch::success_entity("\xE2\x9C\x85 Activated existing codebase database",
                                               {{"db", *db}, {"path", std::string_view(db_path)}});
    }

    struct stat st {};
    if (::stat(vault->c_str(), &st) != 0) {
        const auto [parent, name] = parent_and_name(*vault);
        const Any0_ made = run("CreateDirectory", {{"path", string_value(parent)}, {"dirname", string_value(name)}});
        if (made.as<layout_types::ErrorWithoutUID_>()) return activation_error("Failed to create vault: " + made.repr());
    }

    const Any0_ type = Any0_::from(dict_database_type());
    const Any0_ created = run("CreateDB", {{"type", type}, {"persistence", string_value("local_disk")}, {"path", string_value(db_path)}});
    if (is_error(created)) return activation_error("Failed to create codebase database: " + created.repr());
    if (!is_database_handle(created)) return activation_error("Unexpected result from CreateDB");
    return effect_dispatch::success_entity("\xE2\x9C\x85 Created and activated codebase database",
                                           {{"db", created}, {"path", std::string_view(db_path)}});
}

}  // namespace

layout_types::DictDatabase_ codebase_db() {
    // Concurrent first users wait for the one creation; a failed one leaves the cell empty.
    static std::mutex mutex;
    static std::optional<layout_types::DictDatabase_> db;
    std::lock_guard lock(mutex);
    if (db) return *db;
    write_line(1, "\xF0\x9F\x93\x9A Creating codebase database (in-memory only for now)");
    dbms::CreateDbOptions options{dict_database_type(), dbms::Persistence::InMemory, std::nullopt, 16u << 20};
    auto created = dbms::create_db(options);
    if (!created) qel::panic("Failed to create codebase database: " + created.error());
    auto handle = created->as<layout_types::DictDatabase_>();
    if (!handle) qel::panic("Expected DBHandle::Dict, got " + created->repr());
    db = *handle;
    return *db;
}

Any0_ get_codebase_db_handler(const layout_types::Entity_& entity) {
    const EffectRequest request(entity, "GetCodebaseDB");
    if (auto refusal = request.unexpected_field({})) return *refusal;
    return Any0_::from(codebase_db());
}

Any0_ activate_codebase_db_handler(const layout_types::Entity_& entity) {
    const EffectRequest request(entity, kActivate);
    if (auto refusal = request.unexpected_field({})) return *refusal;
    return activate_codebase_db();
}

}  // namespace qel::fx::codebase_manager_interface
