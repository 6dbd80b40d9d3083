// The adapters of signature codes 400 to 599 (up to the last code).
#include "fx/codebase_manager/adapters/adapter_templates.hpp"

namespace qel::fx::codebase_manager::adapters {
QEL_ADAPTER_TABLE(2)
}  // namespace qel::fx::codebase_manager::adapters
