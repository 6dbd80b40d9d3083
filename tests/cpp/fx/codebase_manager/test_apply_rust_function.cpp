#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "../../test_values.hpp"
#include "fx/codebase_manager/apply_rust_function.hpp"
#include "fx/codebase_manager/method_signature_enum.hpp"
#include "kit/panic.hpp"

using namespace qel::fx::codebase_manager;
using namespace test_values;
namespace lt = qel::layout_types;
using lt::Any0_;
using lt::Any0Variant;
using Point = qel::PanicLocation::Point;

namespace {

// What the test methods were handed: the view's member number and payload bytes.
struct Seen {
    int calls = 0;
    std::uint8_t member = 0xff;
    std::vector<std::uint8_t> payload;
};
Seen seen;

template <class U>
void note(const U& u) {
    ++seen.calls;
    seen.member = u.member;
    seen.payload.assign(u.payload.begin(), u.payload.begin() + lt::layout_handle_size(u.layout()));
}

lt::String_ echo_string(const lt::String_& s) { note(s); return s; }          // code 112
lt::Float_ echo_float(const lt::Float_& f) { note(f); return f; }             // code 122
lt::Int_ echo_int(const lt::Int_& i) { note(i); return i; }                   // code 121
lt::MerkleHash_ type_hash(const lt::Type_& t) { note(t); return {}; }         // code 254
lt::Array_ first_array(const lt::Array_& a, const lt::Array_&) { note(a); return a; }  // code 0
Any0_ nil_of(const lt::String_& s) {                                          // code 35
    note(s);
    Any0_ r;
    std::memset(&r, 0xab, sizeof r);  // every byte as returned, the unused ones too
    r.variant_number = static_cast<std::uint8_t>(Any0Variant::Nil);
    r.handle[0] = 7;
    r.handle[1] = 0;
    return r;
}

template <class F>
EntryPoint entry(F* f) { return reinterpret_cast<EntryPoint>(f); }

Any0_ bare(Any0Variant v) {
    Any0_ a{};
    a.variant_number = static_cast<std::uint8_t>(v);
    return a;
}

std::optional<qel::PanicLocation> failure_of(EntryPoint e, std::uint32_t code, std::vector<Any0_> args) {
    try {
        (void)apply_rust_function_from_iter(e, method_signature_from_u32(code), std::span<const Any0_>(args));
    } catch (const qel::Panic& p) {
        EXPECT_EQ(p.message(), "called `Option::unwrap()` on a `None` value");
        return p.location();
    }
    return std::nullopt;
}

TEST(TypedTrampoline, UnionKindsReceiveTheMemberIndexAndLayoutHandle) {
    Pool pool;
    struct Case {
        EntryPoint e;
        std::uint32_t code;
        Any0_ arg;
        std::uint8_t member;
        std::size_t payload;
    };
    const Any0_ long_text = pool(str_long("long"));
    const Case cases[] = {
        {entry(&echo_string), 112, long_text, 2, 9},
        {entry(&echo_float), 122, pool(f32(1.5f)), 0, 5},
        {entry(&echo_float), 122, pool(f64(2.5)), 1, 9},
        {entry(&echo_int), 121, pool(i128(7)), 6, 17},
        {entry(&type_hash), 254, bare(Any0Variant::TupleType), 6, 2},
    };
    for (const Case& c : cases) {
        seen = {};
        auto out = apply_rust_function_from_iter(c.e, method_signature_from_u32(c.code), std::span<const Any0_>(&c.arg, 1));
        ASSERT_TRUE(out.has_value());
        EXPECT_EQ(seen.calls, 1) << c.code;
        EXPECT_EQ(seen.member, c.member) << c.code;
        EXPECT_EQ(seen.payload.size(), c.payload) << c.code;
        EXPECT_EQ(0, std::memcmp(seen.payload.data(), c.arg.handle.data(), c.payload)) << c.code;
        if (c.code != 254) {  // echoed back: the result is the argument's own handle
            EXPECT_EQ(out->variant_number, c.arg.variant_number) << c.code;
            EXPECT_EQ(0, std::memcmp(out->handle.data(), c.arg.handle.data(), c.payload)) << c.code;
        }
    }
}

TEST(TypedTrampoline, ArgumentsOutsideTheKindFailAtTheirOwnPointAndTheMethodIsNotCalled) {
    Pool pool;
    struct Case {
        EntryPoint e;
        std::uint32_t code;
        std::vector<Any0_> args;
        qel::PanicLocation at;
    };
    const Any0_ arr = pool(array1({i64(1)}));
    const Case cases[] = {
        {entry(&echo_int), 121, {pool(boolean(1))}, {121, 0, Point::WrongKind}},
        {entry(&echo_int), 121, {pool(f64(1.0))}, {121, 0, Point::WrongKind}},
        {entry(&echo_int), 121, {bare(Any0Variant::Decimal)}, {121, 0, Point::WrongKind}},
        {entry(&type_hash), 254, {bare(Any0Variant::FsType)}, {254, 0, Point::WrongKind}},
        {entry(&type_hash), 254, {bare(Any0Variant::FXSymbolType)}, {254, 0, Point::WrongKind}},
        // The first parameter's kind is reported although the second argument is missing too.
        {entry(&first_array), 0, {pool(dict1({}))}, {0, 0, Point::WrongKind}},
        {entry(&first_array), 0, {}, {0, 0, Point::MissingArgument}},
        {entry(&first_array), 0, {arr}, {0, 1, Point::MissingArgument}},
        {entry(&first_array), 0, {arr, pool(nil())}, {0, 1, Point::WrongKind}},
    };
    for (const Case& c : cases) {
        seen = {};
        EXPECT_EQ(failure_of(c.e, c.code, c.args), c.at) << c.code;
        EXPECT_EQ(seen.calls, 0) << c.code;
    }
}

TEST(TypedTrampoline, BothFormsIgnoreArgumentsPastTheSignature) {
    Pool pool;
    const Any0_ a = pool(array1({i64(1)}));
    // Past the first two, handles that no kind accepts: they are never drawn.
    std::vector<Any0_> run = {a, a, bare(Any0Variant::Decimal), bare(Any0Variant::Bool)};
    seen = {};
    auto out = apply_rust_function_from_iter(entry(&first_array), MethodSignatureEnum::S0, std::span<const Any0_>(run));
    ASSERT_TRUE(out.has_value());
    EXPECT_EQ(seen.calls, 1);

    const Any0_ arrays = pool(array1({array1({}), array1({i64(2)}), str_short("x")}));
    seen = {};
    out = apply_rust_function_from_iter(entry(&first_array), MethodSignatureEnum::S0,
                                        arrays.narrow<lt::Array_>()->into_iter());
    ASSERT_TRUE(out.has_value());
    EXPECT_EQ(seen.calls, 1);
    EXPECT_EQ(out->variant(), Any0Variant::Array1);
    EXPECT_EQ(out->to_bytes().size(), 2u);  // the first element, the empty array

    // The array form reports a missing argument where the elements run out.
    const Any0_ one = pool(array1({array1({})}));
    try {
        (void)apply_rust_function_from_iter(entry(&first_array), MethodSignatureEnum::S0,
                                            one.narrow<lt::Array_>()->into_iter());
        ADD_FAILURE() << "no panic";
    } catch (const qel::Panic& p) {
        EXPECT_EQ(p.location(), (qel::PanicLocation{0, 1, Point::MissingArgument}));
    }
}

TEST(TypedTrampoline, ResultKindsBecomeTheMembersHandle) {
    Pool pool;
    // Float_ index 0 comes back as the Float32 variant with its five handle bytes.
    const Any0_ f = pool(f32(1.5f));
    auto out = apply_rust_function_from_iter(entry(&echo_float), MethodSignatureEnum::S122, std::span<const Any0_>(&f, 1));
    EXPECT_EQ(out->variant_number, 144);
    EXPECT_EQ(0, std::memcmp(out->handle.data(), f.handle.data(), 5));
    // Int_ index 6 (through the union's own conversion) is Int128.
    const Any0_ big = pool(i128(-3));
    out = apply_rust_function_from_iter(entry(&echo_int), MethodSignatureEnum::S121, std::span<const Any0_>(&big, 1));
    EXPECT_EQ(out->variant(), Any0Variant::Int128);
    // A whole handle passes through with all 29 bytes as returned.
    const Any0_ s = pool(str_short("s"));
    out = apply_rust_function_from_iter(entry(&nil_of), MethodSignatureEnum::S35, std::span<const Any0_>(&s, 1));
    EXPECT_EQ(out->variant(), Any0Variant::Nil);
    EXPECT_EQ(out->handle[27], 0xab);
}

TEST(TypedTrampoline, ACodePastTheCatalogueIsRefusedBeforeAnyCall) {
    EXPECT_EQ(panic_text([] { (void)method_signature_from_u32(1197); }), "Invalid u32 for MethodSignatureEnum");
}

}  // namespace
