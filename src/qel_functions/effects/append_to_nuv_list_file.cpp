// append_to_nuv_list_file: the description of appending an array's elements to a list file.
#include "fx/codebase_manager/compiled_method.hpp"
#include "qel_functions/effects/fx_construction.hpp"

using qel::qel_functions::effects::fx_instance_of;
using qel::qel_functions::effects::as_any;

QEL_COMPILED_METHOD(append_to_nuv_list_file, 876e2d68260550b8a10d, 9aa5a9b10e8e3aaabf07, FXInstance_, (Array_, data),
                    (String_, path), (String_, filename)) {
    return fx_instance_of("AppendToNuvListFile",
                          {{"data", as_any(data)}, {"path", as_any(path)}, {"filename", as_any(filename)}});
}
