#include "fx/effect_dispatch/pending_handlers.hpp"

#include <atomic>

#include "kit/panic.hpp"

namespace qel::fx::effect_dispatch {
namespace {

std::atomic<PendingFxStandIn> g_stand_in{nullptr};

}  // namespace

PendingFxStandIn set_pending_fx_stand_in(PendingFxStandIn stand_in) noexcept { return g_stand_in.exchange(stand_in); }

layout_types::Any0_ run_pending_fx(std::string_view name, const layout_types::FXInstance_& instance) {
    if (PendingFxStandIn s = g_stand_in.load())
        if (auto answer = s(name, instance)) return *answer;
    qel::panic("not yet implemented");
}

}  // namespace qel::fx::effect_dispatch
