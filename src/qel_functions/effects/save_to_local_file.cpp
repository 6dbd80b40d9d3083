// save_to_local_file: the description of writing a value to a file; "overwrite_existing" is false
// unless given, and "filename" is written only by the methods that take one.
#include "fx/codebase_manager/compiled_method.hpp"
#include "qel_functions/effects/fx_construction.hpp"

using qel::qel_functions::effects::fx_instance_of;
using qel::qel_functions::effects::as_any;

namespace {
qel::layout_types::Any0_ no() { return as_any(qel::layout_types::Bool_::from_native(false)); }
}  // namespace

QEL_COMPILED_METHOD(save_to_local_file, 1fac577962152abf832e, e4ba658f2400099decf7, FXInstance_,
                    (Any0_, data_flow_arg), (String_, path)) {
    return fx_instance_of("SaveToLocalFile",
                          {{"content", data_flow_arg}, {"path", as_any(path)}, {"overwrite_existing", no()}});
}

QEL_COMPILED_METHOD(save_to_local_file, 1fac577962152abf832e, 1f70167c8b2a05f9985a, FXInstance_,
                    (Any0_, data_flow_arg), (String_, path), (Bool_, overwrite_existing)) {
    return fx_instance_of("SaveToLocalFile", {{"content", data_flow_arg},
                                              {"path", as_any(path)},
                                              {"overwrite_existing", as_any(overwrite_existing)}});
}

QEL_COMPILED_METHOD(save_to_local_file, 1fac577962152abf832e, b75a365fe60576758ff1, FXInstance_,
                    (Any0_, data_flow_arg), (String_, path), (String_, filename)) {
    return fx_instance_of("SaveToLocalFile", {{"content", data_flow_arg},
                                              {"path", as_any(path)},
                                              {"filename", as_any(filename)},
                                              {"overwrite_existing", no()}});
}

QEL_COMPILED_METHOD(save_to_local_file, 1fac577962152abf832e, 96c9ec03381576811b0a, FXInstance_,
                    (Any0_, data_flow_arg), (String_, path), (String_, filename), (Bool_, overwrite_existing)) {
    return fx_instance_of("SaveToLocalFile", {{"content", data_flow_arg},
                                              {"path", as_any(path)},
                                              {"filename", as_any(filename)},
                                              {"overwrite_existing", as_any(overwrite_existing)}});
}
