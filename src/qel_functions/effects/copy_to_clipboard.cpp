// copy_to_clipboard: the description of putting a text or an image on the clipboard.
#include "fx/codebase_manager/compiled_method.hpp"
#include "qel_functions/effects/fx_construction.hpp"

using qel::qel_functions::effects::fx_instance_of;
using qel::qel_functions::effects::as_any;

QEL_COMPILED_METHOD(copy_to_clipboard, 74c4809112b0c94111ee, 1cad0f357e35532646b9, FXInstance_, (String_, content)) {
    return fx_instance_of("CopyToClipboard", {{"content", as_any(content)}});
}

QEL_COMPILED_METHOD(copy_to_clipboard, 74c4809112b0c94111ee, aa90759e7b88488693aa, FXInstance_, (PngImage_, content)) {
    return fx_instance_of("CopyToClipboard", {{"content", as_any(content)}});
}
