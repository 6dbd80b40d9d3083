#include "fx/sync_namespace/sync_namespace.hpp"

#include <atomic>

#include "fx/effect_dispatch/handler_convention.hpp"
#include "union_types/type_string.hpp"

namespace qel::fx::sync_namespace {
namespace {

std::atomic<std::optional<NamespaceFailure> (*)(const layout_types::Dict_&)> g_set{nullptr};
std::atomic<std::optional<NamespaceFailure> (*)(const layout_types::Array_&)> g_remove{nullptr};

const NamespaceFailure kNoInterpreter{"Failed to resolve active Python namespace: no Python interpreter is loaded",
                                      std::nullopt};

std::optional<layout_types::Any0_> as_error(const std::optional<NamespaceFailure>& failure) {
    if (!failure) return std::nullopt;
    if (!failure->key) return effect_dispatch::handler_error("SyncNamespace", failure->description);
    const layout_types::Any0_ key = layout_types::to_any0(layout_types::String_::new_(*failure->key));
    return effect_dispatch::handler_error("SyncNamespace", failure->description, {{"key", key}});
}

}  // namespace

void install_python_namespace_hooks(PythonNamespaceHooks hooks) noexcept {
    g_set.store(hooks.set, std::memory_order_release);
    g_remove.store(hooks.remove, std::memory_order_release);
}

std::optional<layout_types::Any0_> set_in_py_globals_namespace(const layout_types::Dict_& key_vals) {
    auto set = g_set.load(std::memory_order_acquire);
    return as_error(set ? set(key_vals) : kNoInterpreter);
}

std::optional<layout_types::Any0_> remove_from_py_globals_namespace(const layout_types::Array_& keys) {
    auto remove = g_remove.load(std::memory_order_acquire);
    return as_error(remove ? remove(keys) : kNoInterpreter);
}

}  // namespace qel::fx::sync_namespace
