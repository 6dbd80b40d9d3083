#pragma once
// Effect types that `run` does not serve itself go to the FX module that declares them. No FX
// module can be declared yet, so every such type is answered with the "UnknownFX" error value.
#include <string>

#include "layout_types/any0.hpp"

namespace qel::fx::fx_modules {

// The command name of an effect type: its printed entity type without a leading "ET.", white
// space trimmed.
std::string fx_command_name(const layout_types::EntityType_& type);

// The result of the declaring module's command, or the error value "UnknownFX" ("what": "No FX
// Module handler found for FX type: <name>", "hint": where to declare it).
layout_types::Any0_ try_run_fx_module(const layout_types::EntityType_& type, const layout_types::FXInstance_& instance);

}  // namespace qel::fx::fx_modules
