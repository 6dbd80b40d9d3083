#pragma once
// Signature codes: the number of a compiled method's calling shape (its parameter kinds in call
// order and its result kind), fixed by the catalogue method_signatures.tsv. Dispatch entries
// hold a code as a u32; callers turn it into `MethodSignatureEnum` before they call through it.
#include <cstdint>

#include "fx/codebase_manager/method_signatures_generated.hpp"

namespace qel::fx::codebase_manager {

// The member of that number; a number past the catalogue panics
// "Invalid u32 for MethodSignatureEnum".
MethodSignatureEnum method_signature_from_u32(std::uint32_t code);

}  // namespace qel::fx::codebase_manager
