// The adapters of signature codes 1000 to 1199 (up to the last code).
#include "fx/codebase_manager/adapters/adapter_templates.hpp"

namespace qel::fx::codebase_manager::adapters {
QEL_ADAPTER_TABLE(5)
}  // namespace qel::fx::codebase_manager::adapters
