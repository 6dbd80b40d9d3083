// The adapters of signature codes 200 to 399 (up to the last code).
#include "fx/codebase_manager/adapters/adapter_templates.hpp"

namespace qel::fx::codebase_manager::adapters {
QEL_ADAPTER_TABLE(1)
}  // namespace qel::fx::codebase_manager::adapters
