#pragma once
// Variables of the user's Python namespace set and removed from values: the interactive shell's
// user namespace when one runs, else the globals of `__main__`. The namespace is found anew on
// every use. The core cannot include Python, so the binding layer installs the interpreter's
// side when the extension loads; without it (the C++ tests) there is no namespace to resolve.
#include <optional>
#include <string>

#include "layout_types/any0.hpp"

namespace qel::fx::sync_namespace {

// What went wrong in the interpreter: the whole description ("Failed to ...: <exception text>")
// and, when one variable failed, its name.
struct NamespaceFailure {
    std::string description;
    std::optional<std::string> key;
};

// Each takes the interpreter lock itself for its whole run. `set` stores every String-keyed entry
// (other keys skipped) converted to a Python object; `remove` deletes every String element's
// variable (other elements skipped, a missing variable no failure). Both stop at the first
// failure, keeping what was done before it.
struct PythonNamespaceHooks {
    std::optional<NamespaceFailure> (*set)(const layout_types::Dict_& key_vals) = nullptr;
    std::optional<NamespaceFailure> (*remove)(const layout_types::Array_& keys) = nullptr;
};

// Installs the interpreter's side (once, when the extension loads).
void install_python_namespace_hooks(PythonNamespaceHooks hooks) noexcept;

// Sets the Dict's String-keyed entries as variables: none, or the "SyncNamespace" error value
// ("description", and "key" when one variable failed) on the calling thread's shelf.
std::optional<layout_types::Any0_> set_in_py_globals_namespace(const layout_types::Dict_& key_vals);
// Removes the variables named by the Array's Strings, with the same answer.
std::optional<layout_types::Any0_> remove_from_py_globals_namespace(const layout_types::Array_& keys);

}  // namespace qel::fx::sync_namespace
