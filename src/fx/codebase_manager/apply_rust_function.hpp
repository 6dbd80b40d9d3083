#pragma once
// The typed call trampoline: runs a compiled method, known only by its entry point and its
// signature code, on arguments held as universal handles. The adapter of the code draws the
// arguments in order, turns each into its parameter's kind (the whole handle, a union of
// layouts, or one layout), calls the method once with references to those views and turns the
// typed result back into one handle. A missing argument or one of the wrong kind panics with the
// unwrap text at a location of its own (`Panic::location`: code, parameter, which check); the
// method is then not called. Arguments past the signature's parameters are never drawn.
//
// Two forms: over a run of handles (the positional fast path) and over an array's elements (the
// call through a function's specification). Both decode, call and answer the same.
#include <expected>
#include <span>
#include <string>

#include "fx/codebase_manager/compiled_methods_table.hpp"
#include "fx/codebase_manager/method_signatures_generated.hpp"
#include "layout_types/any0.hpp"
#include "layout_types/array_iterators.hpp"

namespace qel::fx::codebase_manager {

// The value form is the only one the trampoline produces; callers hand an error form on.
using TrampolineOutput = std::expected<layout_types::Any0_, std::string>;

TrampolineOutput apply_rust_function_from_iter(EntryPoint entry, MethodSignatureEnum code,
                                               std::span<const layout_types::Any0_> args);
TrampolineOutput apply_rust_function_from_iter(EntryPoint entry, MethodSignatureEnum code,
                                               layout_types::ArrayIterator args);

}  // namespace qel::fx::codebase_manager
