// compact: the key compaction as an operation. The general method dispatches on the layout; the
// typed ones are the same rules reached through the dispatch table by their layouts.
#include "fx/codebase_manager/compiled_method.hpp"
#include "kit/panic.hpp"
#include "qel_functions/collections/compact.hpp"

namespace {

using namespace qel::layout_types;

template <class U>
U compacted_as(const Any0_& x) {
    const Any0_ c = qel::qel_functions::collections::compact(x);
    auto u = c.narrow<U>();
    if (!u) qel::panic("internal error: entered unreachable code");
    return *u;
}

}  // namespace

QEL_COMPILED_METHOD(compact, bece28ca8918e93821f3, 2a740843e47b403ca9d0, Any0_, (Any0_, x)) {
    return qel::qel_functions::collections::compact(x);
}
QEL_COMPILED_METHOD(compact, bece28ca8918e93821f3, a1b6c57242bca4db73b5, Int_, (Int32_, x)) { return compacted_as<Int_>(Any0_::from(x)); }
QEL_COMPILED_METHOD(compact, bece28ca8918e93821f3, 32f80c93bd2ab43039fa, Int_, (Int64_, x)) { return compacted_as<Int_>(Any0_::from(x)); }
QEL_COMPILED_METHOD(compact, bece28ca8918e93821f3, 26bf97d81179580b407c, Int_, (Int128_, x)) { return compacted_as<Int_>(Any0_::from(x)); }
QEL_COMPILED_METHOD(compact, bece28ca8918e93821f3, 5f03b7a0fa89cc489cad, Int_, (UInt32_, x)) { return compacted_as<Int_>(Any0_::from(x)); }
QEL_COMPILED_METHOD(compact, bece28ca8918e93821f3, e84144759d0690e679b3, Int_, (UInt64_, x)) { return compacted_as<Int_>(Any0_::from(x)); }
QEL_COMPILED_METHOD(compact, bece28ca8918e93821f3, 1c577984c016462d230f, String_, (StringMedium_, x)) {
    return compacted_as<String_>(Any0_::from(x));
}
QEL_COMPILED_METHOD(compact, bece28ca8918e93821f3, 461919bf00a174d5b712, String_, (StringLong_, x)) {
    return compacted_as<String_>(Any0_::from(x));
}
QEL_COMPILED_METHOD(compact, bece28ca8918e93821f3, d4501436de00e1af32c5, Bytes_, (BytesMedium_, x)) {
    return compacted_as<Bytes_>(Any0_::from(x));
}
QEL_COMPILED_METHOD(compact, bece28ca8918e93821f3, 836638c26820c3f772bf, Bytes_, (BytesLong_, x)) {
    return compacted_as<Bytes_>(Any0_::from(x));
}
QEL_COMPILED_METHOD(compact, bece28ca8918e93821f3, 184e0f17469ba8994453, Array_, (Array2_, x)) {
    return compacted_as<Array_>(Any0_::from(x));
}
// No compact form exists for the long dict and set layouts yet.
QEL_COMPILED_METHOD(compact, bece28ca8918e93821f3, 97d819a4ae783731115f, Dict_, (Dict2_, x)) {
    return compacted_as<Dict_>(Any0_::from(x));
}
QEL_COMPILED_METHOD(compact, bece28ca8918e93821f3, 255e3d47fe73328b69c2, Set_, (Set2_, x)) {
    return compacted_as<Set_>(Any0_::from(x));
}
