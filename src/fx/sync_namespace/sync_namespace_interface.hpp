#pragma once
// The handlers of the effects that set and remove variables of the user's Python namespace.
#include "layout_types/any0.hpp"

namespace qel::fx::sync_namespace_interface {

// FX.SetInPyGlobalsNamespace(key_vals=Dict).
layout_types::Any0_ set_in_py_globals_namespace_handler(const layout_types::Entity_& entity);
// FX.RemoveFromPyGlobalsNamespace(keys=Array).
layout_types::Any0_ remove_from_py_globals_namespace_handler(const layout_types::Entity_& entity);
// FX.StartNamespaceSyncProcess(sync_from=Array): checked, then "not yet implemented".
layout_types::Any0_ start_namespace_sync_process_handler(const layout_types::Entity_& entity);

}  // namespace qel::fx::sync_namespace_interface
