#pragma once
// Calling an operation named by its function's snapshot UID: a symbolic argument defers the call
// (a "FunctionCall" symbolic expression; never for the operation `func`, whose platonic UID is
// ten bytes 0xEE), else the first method that accepts the arguments runs, else the call becomes
// a pipeline partial where one can be made, else it answers the error value "InvalidQelOpCall".
#include <expected>
#include <string>

#include "layout_types/any0.hpp"

namespace qel::fx::codebase_manager {

// A failure text, or one value on the calling thread's shelf (error values included).
std::expected<layout_types::Any0_, std::string> qelop_empty_uid_call_method(const layout_types::QelOpEmptyUID_& op,
                                                                             const layout_types::Array_& args,
                                                                             const layout_types::Dict_& kwargs);

// Whether the call can become a pipeline partial (the op waiting for its first argument).
std::expected<bool, std::string> can_prepare_legacy_pipeline_partial(const layout_types::QelOpEmptyUID_& op,
                                                                     const layout_types::Array_& args,
                                                                     const layout_types::Dict_& kwargs);

// "(Int, String)": the kind names of the positional arguments; "(no args)" without any.
std::string arg_types_text(const layout_types::Array_& args);

}  // namespace qel::fx::codebase_manager
