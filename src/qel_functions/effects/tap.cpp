// tap: runs a side effect on a value and passes the value on, whatever the side effect did. A
// side effect that fails, or whose effect instance fails when run, is reported on standard error
// and otherwise ignored: a pipeline is never stopped by what it only observes.
#include <unistd.h>

#include <cerrno>
#include <string>
#include <string_view>

#include "fx/codebase_manager/compiled_method.hpp"
#include "fx/effect_dispatch/run_effect.hpp"
#include "kit/debug_text.hpp"
#include "union_types/qelop_calls.hpp"

namespace {

namespace lt = qel::layout_types;

void report_on_stderr(std::string_view what) {
    std::string line = "Error evaluating f_side_effect in 'tap' QelOp: ";
    line += what;
    line += '\n';
    std::string_view rest = line;
    while (!rest.empty()) {
        const ssize_t n = ::write(2, rest.data(), rest.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;  // nowhere left to report to
        rest.remove_prefix(static_cast<std::size_t>(n));
    }
}

}  // namespace

QEL_COMPILED_METHOD(tap, 7c969aaa27061dc1194b, 0b8714b0bcde084ffa9f, Any0_, (Any0_, x), (QelOp_, f_side_effect)) {
    auto called = qel::union_types::call1(f_side_effect, x);
    if (!called) {
        report_on_stderr(qel::kit::debug_str(called.error()));
    } else if (auto effect = called->as<lt::FXInstance_>()) {
        const lt::Any0_ outcome = qel::fx::effect_dispatch::run_fx_instance(*effect);
        if (outcome.narrow<lt::Error_>()) report_on_stderr(lt::debug_form(outcome));
    }
    return x;
}
