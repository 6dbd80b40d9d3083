// Two small conversions: a text wrapped as an SVG image without checking it, and the BLAKE3
// digest of a value's encoding as stored (so it depends on the layout).
#include "fx/codebase_manager/compiled_method.hpp"
#include "various/digests.hpp"

QEL_COMPILED_METHOD(string_to_svg_image, 8002f1ff3b34f7cbd4a5, fb597ceb5d2d322b9a6f, SvgImage_, (String_, s)) {
    return qel::layout_types::SvgImage_::new_(s.as_str());
}

QEL_COMPILED_METHOD(blake3_digest, dc7917f7048fc54f1b5b, e574218eed80992fecae, BytesShort_, (Any0_, val)) {
    const auto enc = val.to_bytes();
    return *qel::layout_types::BytesShort_::new_(qel::various::blake3_digest(enc));
}
