// _graceful_shutdown: called by the Python side's exit handling, on the main thread, while the
// interpreter is still intact.
#include "fx/runtime/graceful_shutdown.hpp"
#include "python/functions.hpp"
#include "python/gil.hpp"

namespace qel::python {

QEL_PY_FUNCTION(graceful_shutdown, "_graceful_shutdown", module, args) {
    {
        gil::Release released;  // background threads may take the lock to finish
        fx::runtime::run_graceful_shutdown();
    }
    return none();
}

}  // namespace qel::python
