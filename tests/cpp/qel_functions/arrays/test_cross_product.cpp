#include <gtest/gtest.h>

#include "../../test_values.hpp"
#include "fx/codebase_manager/compiled_method.hpp"

using namespace test_values;

namespace qel::qel_functions::qel_function_662d3ae0bd1435edd3bb_547665765756 {
layout_types::Array_ qel_method_1bedfcade951df96e6d2_547665765756(const layout_types::Array_&,
                                                                  const layout_types::Array_&);
}

namespace {

Bytes cross(const Bytes& a, const Bytes& b) {
    auto x = qel::layout_types::qel_value_from_pointer_no_copy(a.data()).narrow<qel::layout_types::Array_>().value();
    auto y = qel::layout_types::qel_value_from_pointer_no_copy(b.data()).narrow<qel::layout_types::Array_>().value();
    auto r = qel::qel_functions::qel_function_662d3ae0bd1435edd3bb_547665765756::qel_method_1bedfcade951df96e6d2_547665765756(x, y);
    auto bytes = qel::layout_types::to_any0(r).to_bytes();
    return Bytes(bytes.begin(), bytes.end());
}

}  // namespace

TEST(CrossProduct, ComponentsChooseIntegerOrFloatEachOnTheirOwn) {
    struct Case {
        Bytes a, b, expected;
    };
    const Case cases[] = {
        {array1({i32(1), i32(0), i32(0)}), array1({i32(0), i32(1), i32(0)}), array1({i64(0), i64(0), i64(1)})},
        // The first component involves only integers; the other two involve the float 1.0.
        {array1({f64(1.0), i32(0), i32(0)}), array1({i32(0), i32(1), i32(0)}), array1({i64(0), f64(0.0), f64(1.0)})},
        {array2({u8(2), i64(3), f32(4.0f)}), array1({i128(5), u32(6), i8(-7)}),
         array1({f64(-45.0), f64(34.0), i64(-3)})},
        // Integer products wrap.
        {array1({i64(INT64_MAX), i32(0), i32(0)}), array1({i32(0), i32(2), i32(0)}), array1({i64(0), i64(0), i64(-2)})},
    };
    for (const auto& c : cases) EXPECT_EQ(cross(c.a, c.b), c.expected);
}

TEST(CrossProduct, RefusedInputs) {
    EXPECT_EQ(panic_text([] { cross(array1({i32(1), i32(2)}), array1({i32(3), i32(4), i32(5)})); }),
              "Cannot use the 'cross_product' QelOp for two Arrays that don't have length 3. Lengths: 2, 3");
    EXPECT_EQ(panic_text([] { cross(array1({i32(1), str_short("x"), i32(3)}), array1({i32(3), i32(4), i32(5)})); }),
              "Cannot use the 'cross_product' QelOp for for Arrrays that don't contain numbers. Found: "
              "StringShort('x')");
    EXPECT_EQ(panic_text([] { cross(array1({u64(1ull << 63), i32(2), i32(3)}), array1({i32(3), i32(4), i32(5)})); }),
              "called `Result::unwrap()` on an `Err` value: TryFromIntError(())");
}
