#include <gtest/gtest.h>

#include <cstring>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "../../test_values.hpp"
#include "fx/codebase_manager/function_spec_store.hpp"
#include "fx/codebase_manager/legacy_call.hpp"
#include "fx/codebase_manager/method_dispatch_store.hpp"
#include "fx/codebase_manager/op_call.hpp"
#include "fx/codebase_manager/positional_dispatch.hpp"
#include "layout_types/uids.hpp"
#include "qel_functions/types/is_a.hpp"
#include "union_types/type_definitions.hpp"
#include "union_types/type_string.hpp"
#include "various/memory/allocator.hpp"
#include "various/memory/builders.hpp"

using namespace qel::fx::codebase_manager;
using namespace test_values;
namespace lt = qel::layout_types;
namespace mem = qel::various::memory;
using lt::Any0_;
using qel::union_types::NamedType;

namespace {

std::vector<std::string> ran;

lt::Int_ int_method(const lt::Int_& i) { ran.push_back("Int"); return i; }                // code 121
lt::String_ string_method(const lt::String_& s) { ran.push_back("String"); return s; }    // code 112

template <class F>
EntryPoint entry(F* f) { return reinterpret_cast<EntryPoint>(f); }

std::array<std::uint8_t, 22> uid_of(const std::string& head) {
    return lt::SnapshotUID_::new_("🧊-" + head + "-547665765756754367657671").value().bytes;
}
std::array<std::uint8_t, 28> method_key(const std::string& head) {
    std::array<std::uint8_t, 28> b{34, 0xe7, 0xb1, 0x2b, 0x77, 0xc7};
    const auto uid = uid_of(head);
    std::memcpy(b.data() + 6, uid.data(), 22);
    return b;
}
lt::QelOpEmptyUID_ op_of(const std::string& head) {
    lt::QelOpEmptyUID_ op;
    op.bytes[0] = 24;
    const auto uid = uid_of(head);
    std::memcpy(op.bytes.data() + 1, uid.data(), 22);
    return op;
}
Any0_ type_of(NamedType t) { return lt::to_any0(qel::union_types::named_type(t)); }

struct Param {
    const char* name;
    NamedType type;
    bool by_keyword = false;
    std::optional<Any0_> default_value = std::nullopt;
};

// Stores the function's methods, in order, and their compiled or Python implementations.
void define(const std::string& fn, const std::vector<std::pair<std::vector<Param>, std::string>>& methods) {
    std::vector<Any0_> specs;
    for (const auto& [params, method] : methods) {
        std::vector<Any0_> descriptors;
        for (const Param& p : params) {
            auto d = mem::DictMut(mem::Shelf::Default).insert(std::string_view("name"), std::string_view(p.name));
            d = std::move(d).insert(std::string_view("type"), type_of(p.type));
            if (p.by_keyword) d = std::move(d).insert(std::string_view("required_by_keyword"), true);
            if (p.default_value) d = std::move(d).insert(std::string_view("default"), *p.default_value);
            descriptors.push_back(lt::to_any0(std::move(d).freeze()));
        }
        auto sig = mem::ArrayMut(mem::Shelf::Default);
        for (const Any0_& d : descriptors) sig = std::move(sig).append(d);
        const Any0_ signature = lt::to_any0(std::move(sig).freeze());
        const auto key = method_key(method);
        specs.push_back(lt::to_any0(mem::DictMut(mem::Shelf::Default)
                                        .insert(std::string_view("signature"), signature)
                                        .insert(std::string_view("method"),
                                                Any0_::from(lt::EntitySnapshot_::from_ptr(key.data())))
                                        .freeze()));
    }
    auto list = mem::ArrayMut(mem::Shelf::Default);
    for (const Any0_& s : specs) list = std::move(list).append(s);
    const auto fkey = function_key(uid_of(fn));
    insert_into_function_spec_store(lt::EntitySnapshot_::from_ptr(fkey.data()), lt::to_any0(std::move(list).freeze()));
}

class PythonRecord : public PythonMethodRecord {};

void install_methods() {
    static bool done = false;
    if (done) return;
    done = true;
    insert_into_method_dispatch_store(MethodID::snapshot(method_key("a000000000000000000a")),
                                      CompiledMethod{121, entry(&int_method)});
    insert_into_method_dispatch_store(MethodID::snapshot(method_key("a000000000000000000b")),
                                      CompiledMethod{112, entry(&string_method)});
    insert_into_method_dispatch_store(MethodID::snapshot(method_key("a000000000000000000c")),
                                      PythonMethod{std::make_shared<PythonRecord>()});
}

lt::Array_ array_of(std::initializer_list<Any0_> values) {
    auto a = mem::ArrayMut(mem::Shelf::Default);
    for (const Any0_& v : values) a = std::move(a).append(v);
    return std::move(a).freeze();
}
lt::Dict_ dict_of(std::initializer_list<std::pair<const char*, Any0_>> pairs) {
    auto d = mem::DictMut(mem::Shelf::Default);
    for (const auto& [k, v] : pairs) d = std::move(d).insert(std::string_view(k), v);
    return std::move(d).freeze();
}

TEST(IsA, LayoutAndUnionTypes) {
    Pool pool;
    const Any0_ int64 = pool(i64(5)), f = pool(f64(1.0)), s = pool(str_short("s"));
    const Any0_ int32_type = Any0_::from(lt::LayoutTypeHeader1Byte_::from_raw(47, 0, 10));
    struct Case { Any0_ value, type; bool expected; };
    const Case cases[] = {
        {int64, type_of(NamedType::Int), true},
        {int64, int32_type, false},
        {int64, type_of(NamedType::Float), false},
        {f, type_of(NamedType::Float), true},
        {s, type_of(NamedType::QelString), true},
        {s, type_of(NamedType::Any), true},
    };
    for (const Case& c : cases) EXPECT_EQ(qel::qel_functions::types::is_a(c.value, c.type), c.expected);
    EXPECT_EQ(panic_text([&] { qel::qel_functions::types::is_a(int64, int64); }), "Expected a Type");
}

TEST(LegacyCall, TriesMethodsInOrderAndBindsByPositionKeywordAndDefault) {
    install_methods();
    Pool pool;
    const Any0_ s = pool(str_short("hi")), n = pool(i64(3));
    define("b000000000000000000a", {{{{"x", NamedType::Int}}, "a000000000000000000a"},
                                    {{{"x", NamedType::QelString}}, "a000000000000000000b"}});
    define("b000000000000000000b", {{{{"x", NamedType::QelString, false, n}}, "a000000000000000000b"}});
    define("b000000000000000000c", {{{{"x", NamedType::QelString, true}}, "a000000000000000000b"}});
    const auto none = dict_of({});
    struct Case {
        const char* fn;
        lt::Array_ args;
        lt::Dict_ kwargs;
        std::vector<std::string> ran;
    };
    const Case cases[] = {
        {"b000000000000000000a", array_of({s}), none, {"String"}},       // the Int method refused first
        {"b000000000000000000a", array_of({n}), none, {"Int"}},
        {"b000000000000000000a", array_of({}), dict_of({{"x", s}}), {"String"}},
        {"b000000000000000000a", array_of({}), dict_of({{"y", s}}), {}},  // no parameter of that name
        {"b000000000000000000b", array_of({}), none, {}},                 // the default is an Int, not a String
        {"b000000000000000000c", array_of({s}), none, {}},                // required by keyword
        {"b000000000000000000c", array_of({}), dict_of({{"x", s}}), {"String"}},
    };
    for (const Case& c : cases) {
        ran.clear();
        auto out = call_legacy_function(op_of(c.fn), c.args, c.kwargs);
        ASSERT_TRUE(out.has_value()) << c.fn;
        EXPECT_EQ(ran, c.ran) << c.fn;
        EXPECT_EQ(out->has_value(), !c.ran.empty()) << c.fn;
    }
}

TEST(LegacyCall, NoMethodGivesTheInvalidCallErrorInTheShortDictForm) {
    Pool pool;
    define("b000000000000000000d", {});
    auto out = qelop_empty_uid_call_method(op_of("b000000000000000000d"), array_of({pool(i64(1))}), dict_of({}));
    ASSERT_TRUE(out.has_value());
    ASSERT_EQ(out->variant(), lt::Any0Variant::ErrorWithoutUID);
    const auto bytes = out->to_bytes();
    EXPECT_EQ(bytes[7], 36);  // header 74/1, the token, then the fields dict with a one-byte length
}

TEST(PositionalFastPath, PicksTheMethodTheFullCallWouldAndDeclinesWhenUnsure) {
    install_methods();
    Pool pool;
    const Any0_ s = pool(str_short("hi")), n = pool(i64(3));
    define("c000000000000000000a", {{{{"x", NamedType::Int}}, "a000000000000000000a"},
                                    {{{"x", NamedType::QelString}}, "a000000000000000000b"}});
    define("c000000000000000000b", {{{{"x", NamedType::Int}}, "a000000000000000000c"}});       // Python
    define("c000000000000000000c", {{{{"x", NamedType::Int}, {"y", NamedType::Int, false, n}}, "a000000000000000000a"}});
    define("c000000000000000000d", {{{{"x", NamedType::Int, true}}, "a000000000000000000a"}});
    struct Case {
        const char* fn;
        std::vector<Any0_> args;
        bool declined;
        std::vector<std::string> ran;
    };
    const Case cases[] = {
        {"c000000000000000000a", {s}, false, {"String"}},
        {"c000000000000000000a", {n}, false, {"Int"}},
        {"c000000000000000000a", {}, true, {}},       // the first candidate takes one argument
        {"c000000000000000000b", {n}, true, {}},      // a Python method
        {"c000000000000000000c", {n}, true, {}},      // another arity: the full call binds the default
        {"c000000000000000000d", {n}, true, {}},      // required by keyword
    };
    for (const Case& c : cases) {
        ran.clear();
        auto out = try_call_legacy_positional_handles(op_of(c.fn), c.args);
        EXPECT_EQ(!out.has_value(), c.declined) << c.fn;
        if (out) EXPECT_TRUE(out->has_value()) << c.fn;
        EXPECT_EQ(ran, c.ran) << c.fn;
    }
    auto missing = try_call_legacy_positional_handles(op_of("c00000000000000000ff"), std::vector<Any0_>{n});
    ASSERT_TRUE(missing.has_value());
    EXPECT_EQ(missing->error().rfind("Function specification with uid 'ET.FunctionDefinition('", 0), 0u);
}

TEST(PositionalFastPath, AChangeOfTheStoreMakesEveryThreadRebuild) {
    install_methods();
    Pool pool;
    const Any0_ s = pool(str_short("hi"));
    define("d000000000000000000a", {{{{"x", NamedType::QelString}}, "a000000000000000000b"}});
    const auto op = op_of("d000000000000000000a");
    auto call_here = [&] { return try_call_legacy_positional_handles(op, std::vector<Any0_>{s}).has_value(); };

    const auto before = positional_candidate_builds_this_thread();
    ASSERT_TRUE(call_here());
    ASSERT_TRUE(call_here());
    EXPECT_EQ(positional_candidate_builds_this_thread(), before + 1);  // the second call hit the cache

    // Another thread builds its own list, hits it, and rebuilds once the store changed.
    std::promise<void> first_done, store_changed;
    std::uint64_t builds_before = 0, builds_hit = 0, builds_after = 0;
    std::thread other([&] {
        auto call_there = [&] {
            mem::ShelfCallScope scope;
            const Any0_ text = lt::to_any0(lt::String_::new_("x"));
            (void)try_call_legacy_positional_handles(op, std::vector<Any0_>{text});
        };
        call_there();
        builds_before = positional_candidate_builds_this_thread();
        call_there();
        builds_hit = positional_candidate_builds_this_thread();
        first_done.set_value();
        store_changed.get_future().wait();
        call_there();
        builds_after = positional_candidate_builds_this_thread();
    });
    first_done.get_future().wait();
    define("d000000000000000000b", {});  // any insert moves the revision
    store_changed.set_value();
    other.join();
    const auto here = positional_candidate_builds_this_thread();
    ASSERT_TRUE(call_here());
    EXPECT_EQ(positional_candidate_builds_this_thread(), here + 1);
    EXPECT_EQ(builds_hit, builds_before);
    EXPECT_EQ(builds_after, builds_before + 1);
}

}  // namespace
