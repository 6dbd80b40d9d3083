// to_array5: an array of any form as the indexed form, whose elements are reached in constant
// time; an Array5 comes back as it is. The elements keep their layouts.
#include "fx/codebase_manager/compiled_method.hpp"
#include "qel_functions/collections/canonical_compact.hpp"

namespace cc = qel::qel_functions::collections;
using qel::layout_types::Any0_;
using qel::layout_types::Array_;

QEL_COMPILED_METHOD(to_array5, 0d43a54a1383de51b4f3, 8eb1ee3cecb4cb8df86a, Array5_, (Array_, v)) { return cc::to_array5(v); }
QEL_COMPILED_METHOD(to_array5, 0d43a54a1383de51b4f3, ad0d79f390085b8a227b, Array5_, (Array1_, v)) {
    return cc::to_array5(*Any0_::from(v).narrow<Array_>());
}
QEL_COMPILED_METHOD(to_array5, 0d43a54a1383de51b4f3, f26d7c9b2cbfca86b53b, Array5_, (Array2_, v)) {
    return cc::to_array5(*Any0_::from(v).narrow<Array_>());
}
QEL_COMPILED_METHOD(to_array5, 0d43a54a1383de51b4f3, 03d42bea7240e64af0e8, Array5_, (Array3_, v)) {
    return cc::to_array5(*Any0_::from(v).narrow<Array_>());
}
QEL_COMPILED_METHOD(to_array5, 0d43a54a1383de51b4f3, 6b10e2a4999fbef914f2, Array5_, (Array4_, v)) {
    return cc::to_array5(*Any0_::from(v).narrow<Array_>());
}
QEL_COMPILED_METHOD(to_array5, 0d43a54a1383de51b4f3, cdff32e242271a7a1431, Array5_, (Array5_, v)) { return v; }
