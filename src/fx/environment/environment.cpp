#include "fx/environment/environment.hpp"

#include <fmt/format.h>

#include <cstdlib>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>
#include <utility>
#include <vector>

#include "fx/effect_dispatch/handler_convention.hpp"
#include "layout_types/container_walkers.hpp"
#include "various/memory/builders.hpp"
#include "various/utf8.hpp"

extern char** environ;

namespace qel::fx::environment {
namespace {

namespace mem = various::memory;
using effect_dispatch::EffectRequest;
using layout_types::Any0_;

std::shared_mutex& environment_lock() {
    static auto* lock = new std::shared_mutex();
    return *lock;
}

bool is_settable_name(std::string_view name) noexcept {
    return !name.empty() && name.find('=') == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

Any0_ string_value(std::string_view text) { return layout_types::to_any0(layout_types::String_::new_(text)); }

}  // namespace

Any0_ get_env_var_handler(const layout_types::Entity_& entity) {
    const EffectRequest request(entity, "GetEnvVar");
    auto name_value = request.field("name");
    if (!name_value) return request.required("name");
    auto name = effect_dispatch::string_text(*name_value);
    if (!name) return request.wrong_kind("name", "a String", "String", *name_value);
    if (auto unexpected = request.unexpected_field({"name"})) return *unexpected;
    std::optional<std::string> value;
    if (is_settable_name(*name)) {
        const std::string key(*name);
        std::shared_lock lock(environment_lock());
        if (const char* v = std::getenv(key.c_str())) value.emplace(v);
    }
    const Any0_ variable = string_value(*name);
    if (!value)
        return request.error(fmt::format("Environment variable '{}' not found", *name),
                             {{"variable", variable}, {"error_type", std::string_view("NotPresent")}});
    if (!various::is_valid_utf8(*value))
        return request.error(fmt::format("Environment variable '{}' contains invalid Unicode", *name),
                             {{"variable", variable}, {"error_type", std::string_view("NotUnicode")}});
    return string_value(*value);
}

Any0_ get_env_vars_handler(const layout_types::Entity_& entity) {
    const EffectRequest request(entity, "GetEnvVars");
    if (auto unexpected = request.unexpected_field({})) return *unexpected;
    std::vector<std::pair<std::string, std::string>> pairs;
    {
        std::shared_lock lock(environment_lock());
        for (char** e = environ; e && *e; ++e) {
            std::string_view entry(*e);
            const auto eq = entry.find('=', entry.empty() ? 0 : 1);  // a name may begin with '=' on some systems
            if (eq == std::string_view::npos) continue;
            std::string_view name = entry.substr(0, eq), value = entry.substr(eq + 1);
            if (!various::is_valid_utf8(name) || !various::is_valid_utf8(value)) continue;
            pairs.emplace_back(name, value);
        }
    }
    auto dict = mem::DictMut(mem::Shelf::Default);
    for (const auto& [name, value] : pairs) dict = std::move(dict).insert(std::string_view(name), std::string_view(value));
    return layout_types::to_any0(std::move(dict).freeze());
}

Any0_ set_env_vars_handler(const layout_types::Entity_& entity) {
    const EffectRequest request(entity, "SetEnvVars");
    auto vars_value = request.field("vars");
    if (!vars_value) return request.required("vars");
    auto vars = vars_value->narrow<layout_types::Dict_>();
    if (!vars) return request.wrong_kind("vars", "a Dict", "Dict", *vars_value);
    if (auto unexpected = request.unexpected_field({"vars"})) return *unexpected;
    std::vector<std::pair<Any0_, Any0_>> set;
    auto items = vars->items();
    while (auto pair = items.next()) {
        const auto& [key, value] = *pair;
        auto name = effect_dispatch::string_text(key);
        if (!name)
            return request.error(fmt::format("Key in 'vars' must be a string, found: {}", layout_types::debug_form(key)),
                                 {{"got_value", key}});
        auto text = effect_dispatch::string_text(value);
        if (!text)
            return request.error(fmt::format("Value for key '{}' must be a string, found: {}", *name,
                                             layout_types::debug_form(value)),
                                 {{"key", key}, {"got_value", value}});
        if (!is_settable_name(*name))
            return request.error(
                fmt::format("Environment variable name '{}' cannot be set: it must be non-empty and hold no '=' or NUL",
                            *name),
                {{"got_value", key}});
        if (text->find('\0') != std::string_view::npos)
            return request.error(
                fmt::format("Value for key '{}' cannot be set: it must hold no NUL character", *name),
                {{"key", key}, {"got_value", value}});
        {
            const std::string k(*name), v(*text);
            std::unique_lock lock(environment_lock());
            ::setenv(k.c_str(), v.c_str(), 1);
        }
        set.emplace_back(key, value);
    }
    auto dict = mem::DictMut(mem::Shelf::Default);
    for (const auto& [key, value] : set) dict = std::move(dict).insert(key, value);
    const Any0_ variables = layout_types::to_any0(std::move(dict).freeze());
    return effect_dispatch::success_entity(fmt::format("✅ Set {} environment variables", set.size()),
                                           {{"variables", variables}});
}

}  // namespace qel::fx::environment
