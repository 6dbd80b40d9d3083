#pragma once
// Effect types whose handlers belong to subsystems that are not built yet (the "pending" rows of
// the handler table) answer "not yet implemented". Until their subsystems land, one stand-in
// may answer for them instead, so that the code that runs such effects (database handles, the
// codebase database's activation) can be exercised: it is asked first and may decline. Built
// handlers are never replaced.
#include <optional>
#include <string_view>

#include "layout_types/any0.hpp"

namespace qel::fx::effect_dispatch {

// Answers the pending effect `name` (without "FX."), or declines with none.
using PendingFxStandIn = std::optional<layout_types::Any0_> (*)(std::string_view name,
                                                                const layout_types::FXInstance_& instance);

// Installs the stand-in (null removes it); returns the one it replaces.
PendingFxStandIn set_pending_fx_stand_in(PendingFxStandIn stand_in) noexcept;

// What the table runs for a pending row: the stand-in's answer, else the panic "not yet
// implemented".
layout_types::Any0_ run_pending_fx(std::string_view name, const layout_types::FXInstance_& instance);

}  // namespace qel::fx::effect_dispatch
