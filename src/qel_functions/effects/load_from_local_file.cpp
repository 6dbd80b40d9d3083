// load_from_local_file: the description of reading a file.
#include "fx/codebase_manager/compiled_method.hpp"
#include "qel_functions/effects/fx_construction.hpp"

using qel::qel_functions::effects::fx_instance_of;
using qel::qel_functions::effects::as_any;

QEL_COMPILED_METHOD(load_from_local_file, 5e25061daf30a8124930, f89e67c58f00370d5184, FXInstance_, (String_, path)) {
    return fx_instance_of("LoadFromLocalFile", {{"path", as_any(path)}});
}

QEL_COMPILED_METHOD(load_from_local_file, 5e25061daf30a8124930, 4eb430c4880415a2ce63, FXInstance_, (String_, path),
                    (String_, filename)) {
    return fx_instance_of("LoadFromLocalFile", {{"path", as_any(path)}, {"filename", as_any(filename)}});
}
