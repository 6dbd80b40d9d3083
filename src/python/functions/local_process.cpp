#include "fx/qel_service/local_process.hpp"
#include "python/functions.hpp"

namespace qel::python {

QEL_PY_FUNCTION(initialize_default_local_process, "_initialize_default_local_process", module, args) {
    fx::qel_service::initialize_default_local_process();
    return none();
}

}  // namespace qel::python
