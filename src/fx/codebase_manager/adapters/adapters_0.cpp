// The adapters of signature codes 0 to 199 (up to the last code).
#include "fx/codebase_manager/adapters/adapter_templates.hpp"

namespace qel::fx::codebase_manager::adapters {
QEL_ADAPTER_TABLE(0)
}  // namespace qel::fx::codebase_manager::adapters
