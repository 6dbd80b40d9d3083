#include <gtest/gtest.h>

#include "../test_values.hpp"
#include "layout_types/any0.hpp"

using namespace test_values;
using qel::layout_types::Array_;
using qel::layout_types::Dict_;
using qel::layout_types::FXInstance_;
using qel::layout_types::FXType_;

namespace {

const std::string kSnapshot = "🧊-43657436a67864532541-76485123054b8734ba43f932";

Bytes bytes_of(const Any0_& v) {
    auto b = v.to_bytes();
    return Bytes(b.begin(), b.end());
}

struct Call {
    Pool pool;
    FXType_ type = FXType_::from_token(kToken.data());
    std::expected<Any0_, std::string> operator()(const Bytes& args, const Bytes& fields = {36, 0}) {
        return type.construct(*pool(args).narrow<Array_>(), *pool(fields).narrow<Dict_>());
    }
};

}  // namespace

TEST(FXValues, CallWrapsTheEntityOfTheSameToken) {
    Call call;
    const Bytes fields = dict1({str_short("x_"), {36, 0}});
    auto plain = call(array1({}), fields);
    ASSERT_TRUE(plain.has_value()) << plain.error();
    // The plural field's empty dict is stored as an empty set.
    EXPECT_EQ(bytes_of(*plain), fx_instance(entity_unidentified_fields(dict1({str_short("x_"), {96, 0}}))));

    // Behind the two-byte header of a snapshot form the token sits one byte later.
    auto snap = call(array1({str_short(kSnapshot)}), dict1({str_short("a"), i64(1)}));
    ASSERT_TRUE(snap.has_value()) << snap.error();
    const FXInstance_ instance = *snap->as<FXInstance_>();
    EXPECT_EQ(instance.fx_type().bytes, call.type.bytes);
    EXPECT_EQ(instance.entity_type().bytes[5], 5);
    EXPECT_EQ(instance.uid(), kSnapshot);
    EXPECT_EQ(bytes_of(*snap)[1], 89);
    const Bytes whole = bytes_of(*snap);
    EXPECT_EQ(bytes_of(qel::layout_types::to_any0(instance.extract_entity())), Bytes(whole.begin() + 1, whole.end()));
    EXPECT_EQ(instance.get("a")->repr(), "1");
}

TEST(FXValues, CallRefusals) {
    Call call;
    EXPECT_EQ(call(array1({i64(1), i64(2)})).error(),
              "FX.TYPENAME can only be called with a UID as a single positional argument. It was called with "
              "multiple positional arguments.");
    // A lone hash text names the type's value hash, which is no entity to wrap.
    EXPECT_EQ(call(array1({str_short("🗿-" + std::string(64, 'a'))})).error(), "FX constructor did not produce an Entity");
    EXPECT_EQ(call(array1({}), dict1({str_short("a__"), array1({})})).error(),
              "Invalid field name 'a__': field names can have at most one trailing underscore");
    EXPECT_EQ(call(array1({f64(1.5)})).error(), "Invalid argument type for 'construct_entity' QelOp");
}
