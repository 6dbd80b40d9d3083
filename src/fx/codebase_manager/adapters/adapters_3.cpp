// The adapters of signature codes 600 to 799 (up to the last code).
#include "fx/codebase_manager/adapters/adapter_templates.hpp"

namespace qel::fx::codebase_manager::adapters {
QEL_ADAPTER_TABLE(3)
}  // namespace qel::fx::codebase_manager::adapters
