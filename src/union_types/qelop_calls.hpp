#pragma once
// Calling any operation value from inside the system: `call1` … `call6` with one to six plain
// positional arguments, `partial1` (one argument curried into an op named by UID) and `repr`.
// These only choose, per kind of op, which call path runs and how the arguments are arranged; the
// paths themselves belong to the codebase manager and to the operation value classes, and are
// reached through one table of hooks (`QelOpCallHooks`), so that each can arrive on its own.
//
// Every entry point answers Ok with one value or Err with a text; it raises nothing itself. An
// error value a callee returns as its result passes through as Ok; a failure reported beside the
// result becomes Err.
#include <cstdint>
#include <expected>
#include <span>
#include <string>

#include "layout_types/any0.hpp"
#include "layout_types/callable_values.hpp"

namespace qel::union_types {

namespace lt = layout_types;

using CallResult = std::expected<lt::Any0_, std::string>;
// The operation value classes' calls: the result, or the error value of their failure.
using CalleeResult = lt::CallOutcome;

struct QelOpCallHooks {
    // The codebase manager's routines.
    CallResult (*apply_qelop_chain)(const lt::QelOpChain_& chain, const lt::Any0_& input) = nullptr;
    CallResult (*qelop_empty_uid_call_method)(const lt::QelOpEmptyUID_& op, const lt::Array_& args,
                                              const lt::Dict_& kwargs) = nullptr;
    CallResult (*qelop_empty_hash_pipeline_partial_method)(const lt::QelOpEmptyHash_& op, const lt::Array_& args,
                                                           const lt::Dict_& kwargs) = nullptr;
    std::expected<bool, std::string> (*can_prepare_legacy_pipeline_partial)(const lt::QelOpEmptyUID_& op,
                                                                             const lt::Array_& args,
                                                                             const lt::Dict_& kwargs) = nullptr;
    // The operation value classes' calls. A function called with one argument takes it as its
    // pipeline input, ahead of its bound arguments.
    CalleeResult (*function_call_from_pipeline_arg)(const lt::Function_& f, const lt::Any0_& input) = nullptr;
    CalleeResult (*function_call_with_args)(const lt::Function_& f, const lt::Array_& args) = nullptr;
    CalleeResult (*lambda_call_with_args)(const lt::Lambda_& l, const lt::Array_& args) = nullptr;
    // Evaluates the method with the input policy that checks the arguments against its declared
    // parameter types.
    CalleeResult (*simple_qel_method_call_with_args)(const lt::SimpleQelMethod_& m, const lt::Array_& args) = nullptr;
    // Binds the one argument to `z` and evaluates the expression.
    CalleeResult (*symbolic_call_with_args)(const lt::QelOpSymbolic_& op, const lt::Array_& args) = nullptr;
};

// The table in use. At start it holds every path that exists so far; an entry left empty answers
// Err "not yet implemented".
const QelOpCallHooks& qelop_call_hooks() noexcept;
// Puts `hooks` in place (it must live as long as it is installed) and returns the table it
// replaces. Installed once at start by the subsystems that provide the paths; tests install
// their own and put the old one back.
const QelOpCallHooks* install_qelop_call_hooks(const QelOpCallHooks* hooks) noexcept;

// The op called with 1 ≤ args.size() ≤ 6 arguments; a1 is the pipeline input. Other counts panic.
CallResult call_qelop(const lt::QelOp_& op, std::span<const lt::Any0_> args);

CallResult call1(const lt::QelOp_& op, const lt::Any0_& a1);
CallResult call2(const lt::QelOp_& op, const lt::Any0_& a1, const lt::Any0_& a2);
CallResult call3(const lt::QelOp_& op, const lt::Any0_& a1, const lt::Any0_& a2, const lt::Any0_& a3);
CallResult call4(const lt::QelOp_& op, const lt::Any0_& a1, const lt::Any0_& a2, const lt::Any0_& a3,
                 const lt::Any0_& a4);
CallResult call5(const lt::QelOp_& op, const lt::Any0_& a1, const lt::Any0_& a2, const lt::Any0_& a3,
                 const lt::Any0_& a4, const lt::Any0_& a5);
CallResult call6(const lt::QelOp_& op, const lt::Any0_& a1, const lt::Any0_& a2, const lt::Any0_& a3,
                 const lt::Any0_& a4, const lt::Any0_& a5, const lt::Any0_& a6);

// The op named by UID with `a` curried: a chain of one stage waiting for its piped input.
std::expected<lt::QelOp_, std::string> partial1(const lt::QelOp_& op, const lt::Any0_& a);

// The op's text form: "QelOp('…')" for the ops named by UID and by hash, else the value's own.
std::string repr(const lt::QelOp_& op);

}  // namespace qel::union_types
