// The core's blocking waits give the interpreter lock up through these hooks (see
// kit/interpreter_lock.hpp); they are installed when the extension is loaded.
#include "kit/interpreter_lock.hpp"
#include "python/gil.hpp"

namespace qel::python {
namespace {

void* release_if_held() {
    if (!gil::held()) return nullptr;
    return new gil::Release();
}

void reacquire(void* token) { delete static_cast<gil::Release*>(token); }

const bool g_installed = [] {
    kit::install_interpreter_lock_hooks({&release_if_held, &reacquire});
    return true;
}();

}  // namespace
}  // namespace qel::python
