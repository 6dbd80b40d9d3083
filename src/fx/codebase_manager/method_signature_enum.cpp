#include "fx/codebase_manager/method_signature_enum.hpp"

#include "kit/panic.hpp"

namespace qel::fx::codebase_manager {

MethodSignatureEnum method_signature_from_u32(std::uint32_t code) {
    if (code >= kMethodSignatureCount) panic("Invalid u32 for MethodSignatureEnum");
    return static_cast<MethodSignatureEnum>(code);
}

}  // namespace qel::fx::codebase_manager
