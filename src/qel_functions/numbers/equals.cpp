// The methods of `equals`: numbers by their own rules at the top level (integers
// exactly, floats within an absolute 1e-10), times by ticks, everything else by semantic
// equality, which also evaluates lazy operands and answers false for error values.
#include "qel_functions/numbers/equals.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "fx/codebase_manager/compiled_method.hpp"
#include "kit/panic.hpp"
#include "qel_functions/numbers/typed_operands.hpp"
#include "various/equality.hpp"

namespace qel::qel_functions::numbers {
namespace {

using layout_types::Any0_;
using layout_types::Any0Variant;

std::int64_t narrowed(const layout_types::Int_& i) {
    const __int128 n = i.to_i128();
    if (n < std::numeric_limits<std::int64_t>::min() || n > std::numeric_limits<std::int64_t>::max())
        qel::panic_unwrap_err("TryFromIntError(())");
    return static_cast<std::int64_t>(n);
}

double float64(const Any0_& v) {
    double x;
    std::memcpy(&x, v.to_bytes().data() + 1, sizeof x);
    return x;
}

}  // namespace

bool equals(const Any0_& lhs, const Any0_& rhs) {
    const auto ia = lhs.narrow<layout_types::Int_>(), ib = rhs.narrow<layout_types::Int_>();
    const bool fa = lhs.variant() == Any0Variant::Float64, fb = rhs.variant() == Any0Variant::Float64;
    if (ia && ib) return narrowed(*ia) == narrowed(*ib);
    if ((ia || fa) && (ib || fb)) {
        const double x = ia ? static_cast<double>(narrowed(*ia)) : float64(lhs);
        const double y = ib ? static_cast<double>(narrowed(*ib)) : float64(rhs);
        // NaN and same-signed infinities give a NaN difference, which compares false.
        return std::fabs(x - y) < 1e-10;
    }
    if (lhs.variant() == Any0Variant::Time && rhs.variant() == Any0Variant::Time) {
        const auto a = lhs.to_bytes(), b = rhs.to_bytes();
        return std::equal(a.begin(), a.end(), b.begin(), b.end());
    }
    return various::semantic_equal(lhs, rhs);
}

}  // namespace qel::qel_functions::numbers

namespace {
namespace num = qel::qel_functions::numbers;
using qel::layout_types::Bool_;
}  // namespace

// The typed and lazy methods first, in the order method selection tries them; every one answers
// by the same rules (a lazy operand is passed on and evaluated by semantic equality).
QEL_COMPILED_METHOD(equals, 3ad4da969969221bdcd5, 0f426b8710236cba9340, Bool_, (Int_, data_flow_arg), (Int_, rhs)) {
    return Bool_::from_native(num::equals(num::as_any(data_flow_arg), num::as_any(rhs)));
}
QEL_COMPILED_METHOD(equals, 3ad4da969969221bdcd5, a3fa0e2d1c823bc34b84, Bool_, (Float64_, data_flow_arg), (Float64_, rhs)) {
    return Bool_::from_native(num::equals(num::as_any(data_flow_arg), num::as_any(rhs)));
}
QEL_COMPILED_METHOD(equals, 3ad4da969969221bdcd5, 43e3078d2049260b2183, Bool_, (Int_, data_flow_arg), (Float64_, rhs)) {
    return Bool_::from_native(num::equals(num::as_any(data_flow_arg), num::as_any(rhs)));
}
QEL_COMPILED_METHOD(equals, 3ad4da969969221bdcd5, 26ddc6d79a6d8fe721e8, Bool_, (Float64_, data_flow_arg), (Int_, rhs)) {
    return Bool_::from_native(num::equals(num::as_any(data_flow_arg), num::as_any(rhs)));
}
QEL_COMPILED_METHOD(equals, 3ad4da969969221bdcd5, 57eb4e2fd355f778a791, Bool_, (Time_, lhs), (Time_, rhs)) {
    return Bool_::from_native(num::equals(num::as_any(lhs), num::as_any(rhs)));
}
QEL_COMPILED_METHOD(equals, 3ad4da969969221bdcd5, 3a82a4e2bf35b3c8820f, Bool_, (Array_, lhs), (Array_, rhs)) {
    return Bool_::from_native(num::equals(num::as_any(lhs), num::as_any(rhs)));
}
QEL_COMPILED_METHOD(equals, 3ad4da969969221bdcd5, 986cfaa2270c86d348bb, Bool_, (Set_, lhs), (Set_, rhs)) {
    return Bool_::from_native(num::equals(num::as_any(lhs), num::as_any(rhs)));
}
QEL_COMPILED_METHOD(equals, 3ad4da969969221bdcd5, ccbe6b778307b1ddc519, Bool_, (Dict_, lhs), (Dict_, rhs)) {
    return Bool_::from_native(num::equals(num::as_any(lhs), num::as_any(rhs)));
}
QEL_COMPILED_METHOD(equals, 3ad4da969969221bdcd5, 7b6f6424923e35fc6aba, Bool_, (FXInstance_, lhs), (FXInstance_, rhs)) {
    return Bool_::from_native(num::equals(num::as_any(lhs), num::as_any(rhs)));
}
QEL_COMPILED_METHOD(equals, 3ad4da969969221bdcd5, c801c84264e8b8fa4967, Bool_, (Entity_, lhs), (Entity_, rhs)) {
    return Bool_::from_native(num::equals(num::as_any(lhs), num::as_any(rhs)));
}
QEL_COMPILED_METHOD(equals, 3ad4da969969221bdcd5, 2840b78d46a430aca53f, Bool_, (EntityUnidentified_, lhs), (EntityUnidentified_, rhs)) {
    return Bool_::from_native(num::equals(num::as_any(lhs), num::as_any(rhs)));
}
QEL_COMPILED_METHOD(equals, 3ad4da969969221bdcd5, ec9a441796f6d2f4853a, Bool_, (EntityUnidentifiedFields_, lhs), (EntityUnidentifiedFields_, rhs)) {
    return Bool_::from_native(num::equals(num::as_any(lhs), num::as_any(rhs)));
}
QEL_COMPILED_METHOD(equals, 3ad4da969969221bdcd5, 6892c5b0a54b8f4b3b28, Bool_, (EntityUnidentifiedFields_, lhs), (EntityUnidentified_, rhs)) {
    return Bool_::from_native(num::equals(num::as_any(lhs), num::as_any(rhs)));
}
QEL_COMPILED_METHOD(equals, 3ad4da969969221bdcd5, a6efe528431798a78330, Bool_, (EntityUnidentified_, lhs), (EntityUnidentifiedFields_, rhs)) {
    return Bool_::from_native(num::equals(num::as_any(lhs), num::as_any(rhs)));
}
QEL_COMPILED_METHOD(equals, 3ad4da969969221bdcd5, 01dc7b62062867a337d6, Bool_, (EntityLocalName_, lhs), (EntityLocalName_, rhs)) {
    return Bool_::from_native(num::equals(num::as_any(lhs), num::as_any(rhs)));
}
QEL_COMPILED_METHOD(equals, 3ad4da969969221bdcd5, eccc24f7e6133f4eddfd, Bool_, (EntityLocalNameFields_, lhs), (EntityLocalNameFields_, rhs)) {
    return Bool_::from_native(num::equals(num::as_any(lhs), num::as_any(rhs)));
}
QEL_COMPILED_METHOD(equals, 3ad4da969969221bdcd5, 9a47e946873433d9bdaf, Bool_, (EntityLocalNameFields_, lhs), (EntityLocalName_, rhs)) {
    return Bool_::from_native(num::equals(num::as_any(lhs), num::as_any(rhs)));
}
QEL_COMPILED_METHOD(equals, 3ad4da969969221bdcd5, 928a7ab71e2069e22cd8, Bool_, (EntityLocalName_, lhs), (EntityLocalNameFields_, rhs)) {
    return Bool_::from_native(num::equals(num::as_any(lhs), num::as_any(rhs)));
}
QEL_COMPILED_METHOD(equals, 3ad4da969969221bdcd5, d0a889f7c518519288a8, Bool_, (EntityUid_, lhs), (EntityUid_, rhs)) {
    return Bool_::from_native(num::equals(num::as_any(lhs), num::as_any(rhs)));
}
QEL_COMPILED_METHOD(equals, 3ad4da969969221bdcd5, 32afd2509e18fc4a4a4f, Bool_, (EntityUidFields_, lhs), (EntityUidFields_, rhs)) {
    return Bool_::from_native(num::equals(num::as_any(lhs), num::as_any(rhs)));
}
QEL_COMPILED_METHOD(equals, 3ad4da969969221bdcd5, 29c61391c917b6eadd85, Bool_, (EntityUidFields_, lhs), (EntityUid_, rhs)) {
    return Bool_::from_native(num::equals(num::as_any(lhs), num::as_any(rhs)));
}
QEL_COMPILED_METHOD(equals, 3ad4da969969221bdcd5, 3b1a408ce5af7f529f1c, Bool_, (EntityUid_, lhs), (EntityUidFields_, rhs)) {
    return Bool_::from_native(num::equals(num::as_any(lhs), num::as_any(rhs)));
}
QEL_COMPILED_METHOD(equals, 3ad4da969969221bdcd5, 0b7f51feacd17edfb28c, Bool_, (EntitySnapshot_, lhs), (EntitySnapshot_, rhs)) {
    return Bool_::from_native(num::equals(num::as_any(lhs), num::as_any(rhs)));
}
QEL_COMPILED_METHOD(equals, 3ad4da969969221bdcd5, c2efa61835740ddbbb85, Bool_, (LazyValue_, lhs), (LazyValue_, rhs)) {
    return Bool_::from_native(num::equals(num::as_any(lhs), num::as_any(rhs)));
}
QEL_COMPILED_METHOD(equals, 3ad4da969969221bdcd5, e64223afa6a153f50c73, Bool_, (LazyValue_, lhs), (Any0_, rhs)) {
    return Bool_::from_native(num::equals(num::as_any(lhs), num::as_any(rhs)));
}
QEL_COMPILED_METHOD(equals, 3ad4da969969221bdcd5, a2cfc902620b184c0542, Bool_, (Any0_, lhs), (LazyValue_, rhs)) {
    return Bool_::from_native(num::equals(num::as_any(lhs), num::as_any(rhs)));
}
QEL_COMPILED_METHOD(equals, 3ad4da969969221bdcd5, c263ac624f815fa36609, Bool_, (Any0_, lhs), (Any0_, rhs)) {
    return Bool_::from_native(num::equals(lhs, rhs));
}
