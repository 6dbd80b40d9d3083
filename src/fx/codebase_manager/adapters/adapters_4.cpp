// The adapters of signature codes 800 to 999 (up to the last code).
#include "fx/codebase_manager/adapters/adapter_templates.hpp"

namespace qel::fx::codebase_manager::adapters {
QEL_ADAPTER_TABLE(4)
}  // namespace qel::fx::codebase_manager::adapters
