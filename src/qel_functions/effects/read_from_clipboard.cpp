// read_from_clipboard: the description of reading the clipboard; it has no fields.
#include "fx/codebase_manager/compiled_method.hpp"
#include "qel_functions/effects/fx_construction.hpp"

using qel::qel_functions::effects::fx_instance_of;
using qel::qel_functions::effects::as_any;

QEL_COMPILED_METHOD(read_from_clipboard, 760aba31d00e028cc8e9, 292c2ed4bc052b21f819, FXInstance_, (Nil_, _nil)) {
    return fx_instance_of("ReadFromClipboard", {});
}
