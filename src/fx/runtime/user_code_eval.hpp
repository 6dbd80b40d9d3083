#pragma once
// Whether a piece of user code may run on the thread that has it, or must go through the
// user-code scheduler. Code is compiled-only when every function it names is in the
// function-specification store and each of that function's methods is registered in the method
// dispatch store; every doubt answers NeedsInterpreter, so that such code runs on the worker.
#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <vector>

#include "fx/runtime/user_code_scheduler.hpp"
#include "layout_types/any0.hpp"

namespace qel::fx::runtime {

enum class EvalRisk : std::uint8_t {
    CompiledOnly = 0,
    NeedsInterpreter = 1,
};

using FunctionDefinitionUid = std::array<std::uint8_t, 22>;
// An entity snapshot's encoding: header 34, the five-byte type token, the 22-byte UID.
using EntitySnapshotBytes = std::array<std::uint8_t, 28>;

// The two stores the classifiers read. The defaults are the codebase manager's function
// specification store and method dispatch store; tests install their own.
struct UserCodeStores {
    // The stored value (its complete encoding) under a function definition's snapshot.
    std::function<std::optional<std::vector<std::uint8_t>>(const EntitySnapshotBytes&)> function_specification;
    // Whether a method's snapshot is registered in the method dispatch store.
    std::function<bool(const EntitySnapshotBytes&)> method_registered;
};
void install_user_code_stores(UserCodeStores stores);  // empty functions restore the defaults

// Classifiers; they never fail, except for a type store that cannot name "FunctionDefinition".
EvalRisk classify_qelop(const layout_types::Any0_& op);  // any value; only the seven op forms may pass
EvalRisk classify_function_definition_uid(const FunctionDefinitionUid& uid);
EvalRisk classify_actor_dispatch_bytes(std::span<const std::uint8_t> bytes);

// CompiledOnly runs `work` at once on the calling thread, untouched by the scheduler;
// NeedsInterpreter submits it to the user-code scheduler.
template <class T, class F>
kit::Task<std::expected<T, SchedulerError>> eval_with_risk_or_schedule(EvalJobSpec spec, EvalRisk risk, F work) {
    if (risk == EvalRisk::CompiledOnly) {
        if constexpr (std::is_void_v<T>) {
            work();
            co_return std::expected<void, SchedulerError>{};
        } else {
            co_return work();
        }
    }
    co_return co_await submit<T>(std::move(spec), std::move(work));
}

}  // namespace qel::fx::runtime
