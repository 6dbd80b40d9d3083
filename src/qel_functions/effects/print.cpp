// print: the description of printing a value, optionally with its own line ending.
#include "fx/codebase_manager/compiled_method.hpp"
#include "qel_functions/effects/fx_construction.hpp"

using qel::qel_functions::effects::fx_instance_of;
using qel::qel_functions::effects::as_any;

QEL_COMPILED_METHOD(print, b52c15a1fed8db6b7b27, 878a34fede34c6c226c5, FXInstance_, (Any0_, content)) {
    return fx_instance_of("Print", {{"content", content}});
}

QEL_COMPILED_METHOD(print, b52c15a1fed8db6b7b27, fac714748deef76aecde, FXInstance_, (Any0_, content), (String_, end)) {
    return fx_instance_of("Print", {{"content", content}, {"end", as_any(end)}});
}
