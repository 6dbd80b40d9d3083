// render_to_ascii: a layout entity drawn as box-drawing text; the text as a string value, or
// the first error met (a field report or a "RenderToAscii" value) as the result.
#include "fx/codebase_manager/compiled_method.hpp"
#include "qel_functions/rendering/ascii_layout.hpp"

QEL_COMPILED_METHOD(render_to_ascii, a3fbb67577531c1a8ab7, 94e71eb8296e5df3ca37, Any0_, (Entity_, node)) {
    using namespace qel::layout_types;
    auto text = qel::qel_functions::rendering::render(node);
    if (!text) return Any0_::from(text.error());
    return to_any0(String_::new_(*text));
}
