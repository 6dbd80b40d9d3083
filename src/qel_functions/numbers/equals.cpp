// The (any, any) method of `equals`: numbers by their own rules at the top level (integers
// exactly, floats within an absolute 1e-10), times by ticks, everything else by semantic
// equality, which also evaluates lazy operands and answers false for error values.
#include "qel_functions/numbers/equals.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "fx/codebase_manager/compiled_method.hpp"
#include "kit/panic.hpp"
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

QEL_COMPILED_METHOD(equals, 3ad4da969969221bdcd5, c263ac624f815fa36609, Bool_, (Any0_, lhs), (Any0_, rhs)) {
    return qel::layout_types::Bool_::from_native(qel::qel_functions::numbers::equals(lhs, rhs));
}
