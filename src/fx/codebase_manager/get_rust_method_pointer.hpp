#pragma once
// The method pointer lookup: the snapshot of a compiled method to its entry point and signature
// code, as the dict {"fn_ptr": UInt64, "method_signature_encoding": UInt32} on the calling
// thread's shelf. Everything else answers Nil: another entity form, a UID that no compiled method
// has, and methods installed while the process runs (the overlay is not consulted). Only the
// 22 UID bytes count, not the snapshot's type token.
#include <span>

#include "fx/codebase_manager/compiled_methods_table.hpp"
#include "layout_types/any0.hpp"

namespace qel::fx::codebase_manager {

layout_types::Any0_ get_rust_method_pointer(const layout_types::Entity_& entity);
// The same over a table of the caller's choosing.
layout_types::Any0_ get_rust_method_pointer(const layout_types::Entity_& entity,
                                            std::span<const GeneratedMethodRow> table);

}  // namespace qel::fx::codebase_manager
