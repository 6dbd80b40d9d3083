#include <gtest/gtest.h>

#include "../../test_values.hpp"
#include "qel_functions/types/infer_refined_type.hpp"
#include "qel_functions/types/is_a.hpp"
#include "qel_functions/types/primary_type.hpp"
#include "qel_functions/types/rust_type_text.hpp"
#include "fx/type_store_manager/entity_type_encodings.hpp"
#include "qel_functions/types/type_operations.hpp"
#include "union_types/type_definitions.hpp"

using namespace test_values;
using qel::layout_types::to_any0;
namespace qt = qel::qel_functions::types;
namespace ut = qel::union_types;

namespace {

Bytes bytes_of(const Any0_& v) {
    auto b = v.to_bytes();
    return Bytes(b.begin(), b.end());
}
template <class T>
Bytes bytes_of_type(const T& t) { return bytes_of(to_any0(t)); }

Bytes named(ut::NamedType t) {
    auto b = ut::named_type_bytes(t);
    return Bytes(b.begin(), b.end());
}

Bytes lt1(std::uint8_t c) { return {47, 0, c}; }
Bytes lt2(std::uint8_t f, std::uint8_t s) { return {47, 1, f, s}; }
Bytes union_of(std::initializer_list<Bytes> m) { return cat({{48}, array1(m)}); }
Bytes intersection_of(std::initializer_list<Bytes> m) { return cat({{49}, array1(m)}); }
Bytes complement_of(const Bytes& t) { return cat({{70, 4}, t}); }
Bytes entity_type(const Bytes& token = kToken) { return cat({{30}, token}); }
Bytes descriptor(std::uint8_t arity, std::string_view name, const Bytes& t) {
    return array1({i8(static_cast<std::int8_t>(arity)), str_short(name), t});
}
// A snapshot with fields: 89/1, token, u48 total size, 22 UID bytes, nil metadata, the fields.
Bytes entity_snapshot_fields(const Bytes& fields) {
    Bytes b = cat({{89, 1}, kToken, Bytes(6, 0), Bytes(22, 0x41), nil(), fields});
    const std::uint64_t n = b.size();
    for (int i = 0; i < 6; ++i) b[7 + i] = static_cast<std::uint8_t>(n >> (8 * i));
    return b;
}
// A reference into a graph database: its entity type token at bytes 11 to 15, a value at 35.
Bytes graph_ref2(const Bytes& token) { return cat({{102}, Bytes(10, 0), token, Bytes(19, 0), nil()}); }

}  // namespace

TEST(PrimaryType, NamedKindsEntityTypesAndLayoutTypes) {
    Pool v;
    struct Case {
        Bytes value, primary, layout;
    };
    const Case cases[] = {
        {i8(1), named(ut::NamedType::Int), lt1(9)},
        {i128(1), named(ut::NamedType::Int), lt1(12)},
        {f64(1.5), lt1(16), lt1(16)},
        {array1({i8(1)}), named(ut::NamedType::Array), lt1(40)},
        {str_short("a"), named(ut::NamedType::QelString), lt1(17)},
        {dict1({}), named(ut::NamedType::Dict), lt1(36)},
        {nil(), lt1(7), lt1(7)},
        {boolean(1), lt1(8), lt1(8)},
        {named(ut::NamedType::Int), named(ut::NamedType::Type), lt1(48)},
        {complement_of(lt1(9)), named(ut::NamedType::Type), lt2(70, 4)},
        {error_without_uid(dict1({})), lt2(74, 1), lt2(74, 1)},
        {entity_unidentified(kOtherToken), entity_type(kOtherToken), lt1(35)},
        {entity_unidentified_fields(dict1({})), entity_type(), lt1(44)},
        {cat({{50}, kToken, nil()}), cat({{31}, kToken}), lt1(50)},
    };
    for (const auto& c : cases) {
        const Any0_ x = v(c.value);
        EXPECT_EQ(bytes_of_type(qt::primary_type(x)), c.primary) << qel::layout_types::debug_form(x);
        EXPECT_EQ(bytes_of_type(qt::layout_type(x)), c.layout) << qel::layout_types::debug_form(x);
    }
}

TEST(IsA, PlainTypes) {
    Pool v;
    struct Case {
        Bytes value, type;
        bool expected;
    };
    const Bytes Int = named(ut::NamedType::Int), Float = named(ut::NamedType::Float);
    const Case cases[] = {
        {i64(3), Int, true},
        {i64(3), lt1(10), false},
        {i64(3), Float, false},
        {f64(1.5), Float, true},
        {i64(3), union_of({}), false},
        {i64(3), intersection_of({}), true},
        {i64(3), intersection_of({Int, lt1(11)}), true},
        {i64(3), intersection_of({Int, lt1(10)}), false},
        {i64(3), complement_of(Int), false},
        {i64(3), complement_of(complement_of(Int)), true},
        {nil(), Bytes{70, 2}, true},           // unrefined Option
        {i64(3), Bytes{70, 1}, true},          // unrefined Result
        {entity_unidentified(), entity_type(), true},
        {entity_uid(), entity_type(), true},
        {entity_local_name(str_short("x")), entity_type(kOtherToken), false},
        {cat({{50}, kToken, nil()}), entity_type(), false},
        {cat({{50}, kToken, nil()}), cat({{31}, kToken}), true},
        {error_without_uid(dict1({})), cat({{60}, kToken}), true},
        {error_without_uid(dict1({})), cat({{60}, kOtherToken}), false},
        {i64(3), cat({{60}, kToken}), false},
        {fx_instance(entity_unidentified()), cat({{63}, kToken}), true},
        {fx_instance(entity_unidentified(kOtherToken)), cat({{63}, kToken}), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(qt::is_a(v(c.value), v(c.type)), c.expected)
            << qel::layout_types::debug_form(v(c.value)) << " / " << qel::layout_types::debug_form(v(c.type));
}

TEST(IsA, BrokenTypeValuesPanic) {
    Pool v;
    EXPECT_EQ(panic_text([&] { qt::is_a(v(i8(1)), v(i8(1))); }), "Expected a Type");
    EXPECT_EQ(panic_text([&] { qt::is_a(v(i8(1)), v(union_of({i8(1)}))); }), "Expected a Type");
    EXPECT_EQ(panic_text([&] { qt::is_a(v(i8(1)), v(intersection_of({lt1(9), i8(1)}))); }), "Expected a Type");
}

TEST(IsA, KindsWithoutARulePrintANoteAndAnswerFalse) {
    Pool v;
    testing::internal::CaptureStdout();
    const bool r = qt::is_a(v(i8(1)), v(cat({{70, 5}, array1({})})));  // OneOf
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_FALSE(r);
    EXPECT_EQ(out.rfind("😬 NOTE: Not sure if this is a good idea 🤔. 'is_a' is not explicitly implemented for the given "
                        "types: Int8(",
                        0),
              0u)
        << out;
    EXPECT_NE(out.find(". Returning False for now...\n"), std::string::npos);
    EXPECT_FALSE(qt::is_a(v(i8(1)), v(Bytes{70, 22})));  // Subsequence: false without a note
}

TEST(Complement, TypesCancelAndBoolsNegate) {
    Pool v;
    const Bytes Int = named(ut::NamedType::Int);
    const Any0_ c = qt::complement(v(Int));
    EXPECT_EQ(bytes_of(c), complement_of(Int));
    EXPECT_EQ(bytes_of(qt::complement(c)), Int);
    EXPECT_EQ(bytes_of(qt::complement(v(boolean(1)))), boolean(0));
    EXPECT_EQ(bytes_of(qt::complement(v(boolean(0)))), boolean(1));
    // Other values give the error value "MethodNotImplementedForType" (needs the type store: the
    // Python tests show it).
}

TEST(TypeUnion, MembersOfBothFirstArgumentFirstRepeatsOfTheFirstLeftOut) {
    Pool v;
    const Bytes a = lt1(9), b = lt1(10), c = lt1(11);
    struct Case {
        Bytes x, y, expected;
    };
    const Case cases[] = {
        {c, c, union_of({c})},
        {c, b, union_of({c, b})},
        {union_of({a, b, a}), union_of({a, b, a}), union_of({a, b, a})},
        {union_of({a}), union_of({c, c, b}), union_of({a, c, c, b})},
        {union_of({}), c, union_of({c})},
        {c, union_of({a, c}), union_of({a, c})},
        {c, union_of({a, b}), union_of({c, a, b})},
        {union_of({a, b}), c, union_of({a, b, c})},
    };
    for (const auto& k : cases) {
        auto r = qt::type_union(*v(k.x).to_Type(), *v(k.y).to_Type());
        EXPECT_EQ(bytes_of(Any0_::from(r)), k.expected);
    }
}

TEST(TypeUnion, MemberArrayIsShortUpTo255BytesAndLongFrom256) {
    Pool v;
    // Two distinct entity types take 12 bytes; fill the rest with one refined-looking complement.
    for (std::size_t payload : {255u, 256u}) {
        Bytes inner = str_short(std::string(payload - 6 - 2 - 2 - 2, 'x'));  // complement of a string-bearing type
        Bytes big = cat({{70, 4}, {70, 4}, inner});
        Bytes et = entity_type();
        ASSERT_EQ(et.size() + big.size(), payload);
        auto r = bytes_of(Any0_::from(qt::type_union(*v(et).to_Type(), *v(cat({{48}, array1({big})})).to_Type())));
        EXPECT_EQ(r[1], payload < 256 ? 40 : 41);
    }
}

TEST(Ampersand, IntersectionsFlattenOneLevelAndBoolsAreAnded) {
    Pool v;
    const Bytes Int = named(ut::NamedType::Int), Str = named(ut::NamedType::QelString), B = lt1(8);
    const Any0_ is = qt::ampersand_operator(v(Int), v(Str));
    EXPECT_EQ(bytes_of(is), intersection_of({Int, Str}));
    EXPECT_EQ(bytes_of(qt::ampersand_operator(is, v(B))), intersection_of({Int, Str, B}));
    EXPECT_EQ(bytes_of(qt::ampersand_operator(v(lt1(9)), v(lt1(9)))), intersection_of({lt1(9), lt1(9)}));
    EXPECT_EQ(bytes_of(qt::ampersand_operator(v(lt1(9)), is)), intersection_of({lt1(9), Int, Str}));
    EXPECT_EQ(bytes_of(qt::ampersand_operator(v(boolean(1)), v(boolean(0)))), boolean(0));
    EXPECT_EQ(bytes_of(qt::ampersand_operator(v(boolean(1)), v(boolean(1)))), boolean(1));
}

TEST(IsA, ContainerRefinements) {
    Pool v;
    const Bytes Int = named(ut::NamedType::Int), Str = named(ut::NamedType::QelString);
    const auto refined = [](std::uint8_t sub, const Bytes& t) { return cat({{66, sub}, t}); };
    const Bytes ArrayInt = refined(2, Int), SetInt = refined(5, Int), OptInt = refined(4, Int), ResInt = refined(3, Int);
    const Bytes TupleIS = cat({{66, 8}, array1({Int, Str})});
    const Bytes DictSI = cat({{66, 6}, array1({Str, Int})});
    struct Case {
        Bytes value, type;
        bool expected;
    };
    const Case cases[] = {
        {array1({}), ArrayInt, true},
        {array1({i8(1), i64(2)}), ArrayInt, true},
        {array2({i8(1), str_short("a")}), ArrayInt, false},
        {set1({i8(1)}), ArrayInt, false},
        {set1({i8(1), i32(2)}), SetInt, true},
        {set2({str_short("a")}), SetInt, false},
        {array1({i8(1), str_short("a")}), TupleIS, true},
        {array1({str_short("a"), i8(1)}), TupleIS, false},
        {array1({i8(1)}), TupleIS, false},
        {i8(1), TupleIS, false},
        {dict1({}), DictSI, true},
        {dict1({str_short("a"), i8(1), str_short("b"), i32(2)}), DictSI, true},
        {dict2({str_short("a"), i8(1), i8(2), i32(2)}), DictSI, false},
        {dict1({str_short("a"), str_short("b")}), DictSI, false},
        {nil(), OptInt, true},
        {i8(1), OptInt, true},
        {str_short("a"), OptInt, false},
        {error_without_uid(dict1({})), ResInt, true},
        {i8(1), ResInt, true},
        {f64(1.0), ResInt, false},
        {array1({array1({i8(1)}), array1({})}), refined(2, ArrayInt), true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(qt::is_a(v(c.value), v(c.type)), c.expected)
            << qel::layout_types::debug_form(v(c.value)) << " / " << qel::layout_types::debug_form(v(c.type));
    EXPECT_EQ(panic_text([&] { qt::is_a(v(array1({i8(1)})), v(cat({{66, 8}, array1({i8(1)})}))); }), "Expected a Type");
}

TEST(IsA, FieldSchemas) {
    Pool v;
    const Bytes Int = named(ut::NamedType::Int), Str = named(ut::NamedType::QelString);
    const auto desc = [](std::uint8_t arity, std::string_view name, const Bytes& t) {
        return array1({i8(static_cast<std::int8_t>(arity)), str_short(name), t});
    };
    const Bytes descs = array1({desc(1, "a", Int), desc(2, "b", Str), desc(4, "c", Int), desc(3, "d", Int)});
    const Bytes closed = cat({{66, 7, 0}, descs}), open = cat({{66, 7, 1}, descs});
    const Bytes c_ok = cat({str_short("c_"), array1({i8(1)})});
    struct Case {
        Bytes value, type;
        bool expected;
    };
    const Case cases[] = {
        {dict1({str_short("a"), i8(1), c_ok}), closed, true},
        {dict1({str_short("a"), i8(1), str_short("b"), str_short("x"), c_ok, str_short("d_"), set1({i8(2)})}), closed, true},
        {dict1({str_short("a"), str_short("x"), c_ok}), closed, false},                     // wrong type
        {dict1({c_ok}), closed, false},                                                     // required field missing
        {dict1({str_short("a"), i8(1)}), closed, false},                                    // ordered multiary missing
        {dict1({str_short("a"), i8(1), str_short("c_"), set1({i8(1)})}), closed, false},    // set where an array is due
        {dict1({str_short("a"), i8(1), c_ok, str_short("d_"), array1({i8(2)})}), closed, false},
        {dict1({str_short("a"), i8(1), c_ok, str_short("z"), i8(0)}), closed, false},       // undeclared field
        {dict1({str_short("a"), i8(1), c_ok, str_short("z"), i8(0)}), open, true},
        {array1({}), open, false},
        // Entity schemas: token, then the identity rule, then the fields.
        {entity_unidentified_fields(dict1({str_short("a"), i8(1), c_ok})), cat({{66, 1}, kToken, {0, 1}, descs}), true},
        {entity_unidentified_fields(dict1({str_short("a"), i8(1), c_ok})), cat({{66, 1}, kToken, {0, 2}, descs}), false},
        {entity_uid_fields(dict1({str_short("a"), i8(1), c_ok})), cat({{66, 1}, kToken, {0, 2}, descs}), true},
        {entity_uid(), cat({{66, 1}, kToken, {0, 6}, array1({})}), true},
        {entity_uid(), cat({{66, 1}, kOtherToken, {0, 1}, array1({})}), false},
        {entity_unidentified(), cat({{66, 1}, kToken, {0, 1}, descs}), false},
        // Error and effect schemas.
        {error_without_uid(dict1({str_short("a"), i8(1), c_ok})), cat({{66, 10}, kToken, {0, 0}, descs}), true},
        {error_without_uid(dict1({str_short("a"), i8(1)})), cat({{66, 10}, kToken, {0, 0}, descs}), false},
        {fx_instance(entity_unidentified_fields(dict1({str_short("a"), i8(1), c_ok}))), cat({{66, 11}, kToken, {0}, descs}),
         true},
        {fx_instance(entity_unidentified_fields(dict1({str_short("a"), i8(1), c_ok}), kOtherToken)),
         cat({{66, 11}, kToken, {0}, descs}), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(qt::is_a(v(c.value), v(c.type)), c.expected)
            << qel::layout_types::debug_form(v(c.value)) << " / " << qel::layout_types::debug_form(v(c.type));
    EXPECT_EQ(panic_text([&] { qt::is_a(v(entity_uid()), v(cat({{66, 1}, kToken, {0, 9}, array1({})}))); }),
              "💥 Invalid uid_specification flag value: 9");
    EXPECT_EQ(panic_text([&] { qt::is_a(v(dict1({})), v(cat({{66, 7, 1}, array1({desc(7, "a", Int)})}))); }),
              "internal error: entered unreachable code: Invalid field arity flag");
}

TEST(RustTypeText, NamesUnionsAndFailures) {
    const auto parse = [](std::string_view t) { return bytes_of(qel::qel_functions::types::parse_types_in_qel_function(t)); };
    EXPECT_EQ(parse("&Int_"), named(ut::NamedType::Int));
    EXPECT_EQ(parse("  Int_ \n"), named(ut::NamedType::Int));
    EXPECT_EQ(parse("&Int64_"), lt1(11));
    EXPECT_EQ(parse("TX_"), lt1(29));
    EXPECT_EQ(parse("ComplementType_"), lt2(70, 4));
    EXPECT_EQ(parse("Union2<Int64_, Nil_>"), union_of({lt1(11), lt1(7)}));
    EXPECT_EQ(parse("Union3<Int_, Union2<Nil_, Bool_>, TX_>"),
              union_of({named(ut::NamedType::Int), union_of({lt1(7), lt1(8)}), lt1(29)}));
    const std::string underscore = "'. Did you forget an underscore to use a Qel type in Rust? e.g. 'Int_' in the "
                                   "signature of your Qel Function.";
    struct Case {
        std::string_view text;
        std::string message;
    };
    const Case failures[] = {
        {"Int", "The type 'Int' is not recognized in 'parse_types_in_qel_function'. Invalid type: 'Int" + underscore},
        {"&&Int_", "The type '&Int_' is not recognized in 'parse_types_in_qel_function'. Invalid type: '&Int_" + underscore},
        {" ", "The type '' is not recognized in 'parse_types_in_qel_function'. Empty input"},
        {"Union3<Int_, Nil_>", "The type 'Union3<Int_, Nil_>' is not recognized in 'parse_types_in_qel_function'. "
                               "Union3 requires exactly 3 type parameters"},
        {"Union6<Int_>", "The type 'Union6<Int_>' is not recognized in 'parse_types_in_qel_function'. "
                         "Unsupported Union type: Union6"},
        {"Union2<Int_, Nil_", "The type 'Union2<Int_, Nil_' is not recognized in 'parse_types_in_qel_function'. "
                              "Invalid Union format: missing closing bracket"},
        {"Result<Int_>", "The type 'Result<Int_>' is not recognized in 'parse_types_in_qel_function'. "
                         "Result must have exactly two type parameters"},
    };
    for (const auto& f : failures)
        EXPECT_EQ(panic_text([&] { qel::qel_functions::types::parse_types_in_qel_function(f.text); }), f.message) << f.text;
}

TEST(RustTypeText, OptionAndResultBecomeEntitiesHoldingTheirParameters) {
    namespace tsm = qel::fx::type_store_manager;
    tsm::override_unknown_entity_type_policy_for_testing(tsm::UnknownEntityTypePolicy::Generate);
    const auto parse = [](std::string_view t) { return bytes_of(qel::qel_functions::types::parse_types_in_qel_function(t)); };
    const Bytes inner = parse("Option<Bool_>");
    ASSERT_EQ(inner[0], 44);
    const Bytes token(inner.begin() + 1, inner.begin() + 6);
    EXPECT_EQ(inner, cat({{44}, token, dict1({str_short("inner_type"), lt1(8)})}));
    EXPECT_EQ(parse("&Option<Option<Bool_>> "), cat({{44}, token, dict1({str_short("inner_type"), inner})}));
    const Bytes result = parse("Result<Int64_, Union2<Nil_, TX_>>");
    ASSERT_EQ(result[0], 44);
    EXPECT_EQ(result, cat({{44}, Bytes(result.begin() + 1, result.begin() + 6),
                           dict1({str_short("ok_type"), lt1(11), str_short("error_type"), union_of({lt1(7), lt1(29)})})}));
    EXPECT_NE(Bytes(result.begin() + 1, result.begin() + 6), token);
    EXPECT_EQ(panic_text([&] { parse("Union2<Option<Int_>, Nil_>"); }),
              "in 'parse_types_in_qel_function': constructing Qel UnionType you can only use types that are convertible "
              "to Type, e.g. no UnionN containing Rust Option or Result");
    tsm::override_unknown_entity_type_policy_for_testing(std::nullopt);
}

TEST(IsA, SnapshotFieldsGraphReferencesAndGraphSchemas) {
    Pool v;
    const Bytes Int = named(ut::NamedType::Int);
    const Bytes schema_a = array1({descriptor(1, "a", Int)});
    struct Case {
        Bytes value, type;
        bool expected;
    };
    const Case cases[] = {
        {entity_snapshot_fields(dict1({str_short("a"), i8(1)})), cat({{66, 1}, kToken, {0, 1}, schema_a}), true},
        {entity_snapshot_fields(dict1({str_short("a"), str_short("x")})), cat({{66, 1}, kToken, {0, 1}, schema_a}), false},
        // Only the bare snapshot form counts as carrying a snapshot UID.
        {entity_snapshot_fields(dict1({str_short("a"), i8(1)})), cat({{66, 1}, kToken, {0, 4}, schema_a}), false},
        {graph_ref2(kToken), entity_type(), true},
        {graph_ref2(kOtherToken), entity_type(), false},
        {graph_ref2(kToken), cat({{66, 1}, kToken, {0, 1}, array1({})}), true},
        {graph_ref2(kOtherToken), cat({{66, 1}, kToken, {0, 1}, array1({})}), false},
        {i8(1), cat({{66, 12, 1}, array1({})}), false},
        {Bytes{83, 2, 0}, cat({{66, 12, 1}, array1({})}), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(qt::is_a(v(c.value), v(c.type)), c.expected)
            << qel::layout_types::debug_form(v(c.value)) << " / " << qel::layout_types::debug_form(v(c.type));
    // No graph store holds the referenced graph.
    EXPECT_EQ(panic_text([&] { qt::is_a(v(graph_ref(7, 41)), v(entity_type())); }),
              "💥💥💥 Graph was not found in graph store when running 'is_a'; QelOp for (GraphRef, EntityType)");
    EXPECT_EQ(panic_text([&] { qt::is_a(v(graph_ref(7, 41)), v(cat({{31}, kToken}))); }),
              "💥💥💥 Graph was not found in graph store when running 'is_a'; QelOp for (GraphRef, RelationType)");
    EXPECT_EQ(panic_text([&] { qt::is_a(v(graph_ref2(kToken)), v(cat({{66, 1}, kToken, {0, 8}, array1({})}))); }),
              "💥 Invalid uid_specification flag value: 8");
}

TEST(InferRefinedType, ScalarsContainersAndFieldSchemas) {
    Pool v;
    const Bytes Int = named(ut::NamedType::Int), Str = named(ut::NamedType::QelString),
                Float = named(ut::NamedType::Float), Any = named(ut::NamedType::Any);
    const auto arr = [](const Bytes& t) { return cat({{66, 2}, t}); };
    struct Case {
        Bytes value, expected;
    };
    const Case cases[] = {
        {nil(), lt1(7)},
        {boolean(1), lt1(8)},
        {u8(1), Int},
        {f32(1), Float},
        {str_short("a"), Str},
        {bytes_short("a"), named(ut::NamedType::Bytes)},
        {time_ticks(5), lt1(67)},
        {date(2020, 1, 2), lt1(68)},
        {Int, named(ut::NamedType::Type)},
        {array1({}), named(ut::NamedType::Array)},
        {array1({i8(1), i64(2)}), arr(Int)},
        {array2({i8(1), str_short("a"), i8(2)}), arr(union_of({Int, Str}))},
        {array1({array1({i8(1)}), array1({str_short("a")})}), arr(union_of({arr(Int), arr(Str)}))},
        {set1({}), named(ut::NamedType::Set)},
        {set1({i8(1), f64(2.5)}), cat({{66, 5}, union_of({Int, Float})})},
        {dict1({}), named(ut::NamedType::Dict)},
        {dict1({str_short("a"), i8(1), i8(2), i8(3)}), named(ut::NamedType::Dict)},
        {dict1({str_short("a"), i8(1), str_short("b?"), str_short("x")}),
         cat({{66, 7, 0}, array1({descriptor(1, "a", Int), descriptor(2, "b", Str)})})},
        {dict1({str_short("t_"), array1({i8(1)})}), cat({{66, 7, 0}, array1({descriptor(4, "t", Int)})})},
        {dict1({str_short("t_"), i8(1)}), named(ut::NamedType::Dict)},
        {entity_unidentified(), entity_type()},
        {entity_local_name(str_short("x")), entity_type()},
        {entity_uid(), cat({{66, 1}, kToken, {0, 2}, array1({})})},
        {entity_unidentified_fields(dict1({str_short("tags_"), array1({i8(1), i32(2)})})),
         cat({{66, 1}, kToken, {0, 1}, array1({descriptor(4, "tags", Int)})})},
        {entity_unidentified_fields(dict1({str_short("tags_"), array1({})})),
         // `Any` is long enough to need the long array forms.
         cat({{66, 1}, kToken, {0, 1}, array2({array2({i8(4), str_short("tags"), Any})})})},
        {entity_uid_fields(dict1({str_short("tags_"), set1({i8(1)}), str_short("n"), f64(1)})),
         cat({{66, 1}, kToken, {0, 2}, array1({descriptor(3, "tags", Int), descriptor(1, "n", Float)})})},
        {entity_snapshot_fields(dict1({str_short("a"), i8(1)})), cat({{66, 1}, kToken, {0, 4}, array1({descriptor(1, "a", Int)})})},
        {entity_unidentified_fields(dict1({str_short("tags_"), i8(5)})), entity_type()},
        {error_without_uid(dict1({str_short("a"), i8(1)})), cat({{66, 10}, kToken, {0, 1}, array1({descriptor(1, "a", Int)})})},
        {cat({{74, 2}, kToken, kUid, dict1({str_short("a"), i8(1)})}),
         cat({{66, 10}, kToken, {0, 2}, array1({descriptor(1, "a", Int)})})},
        {error_without_uid(dict1({str_short("tags_"), i8(5)})), cat({{60}, kToken})},
        {fx_instance(entity_unidentified()), cat({{63}, kToken})},
        {fx_instance(entity_unidentified_fields(dict1({str_short("a"), i8(1)}))),
         cat({{66, 11}, kToken, {0}, array1({descriptor(1, "a", Int)})})},
        {fx_instance(entity_unidentified_fields(dict1({str_short("tags_"), i8(5)}))), cat({{63}, kToken})},
    };
    for (const auto& c : cases) {
        const Any0_ t = to_any0(qt::infer_refined_type(v(c.value)));
        EXPECT_EQ(bytes_of(t), c.expected) << qel::layout_types::debug_form(v(c.value));
    }
    // An error whose fields are equal differs from one with identity only in the identity byte;
    // the inferred schema accepts the value it came from.
    const Bytes e = entity_uid_fields(dict1({str_short("a"), i8(1), str_short("b"), array1({f64(1)})}));
    EXPECT_TRUE(qt::is_a(v(e), to_any0(qt::infer_refined_type(v(e)))));
}

TEST(RustTypeText, TypesRenderAsRustText) {
    Pool v;
    const auto text = [&](const Bytes& b) {
        return std::string(qel::qel_functions::types::qel_type_to_rust_type_as_string(v(b)).as_str());
    };
    const Bytes et = entity_type();
    const std::string et_text = v(et).repr();
    ASSERT_EQ(et_text.substr(0, 3), "ET(");
    struct Case {
        Bytes value;
        std::string expected;
    };
    const Case cases[] = {
        {lt1(11), "Int64_"},
        {named(ut::NamedType::Int), "Int_"},
        {et, "ET::" + et_text.substr(3)},
        {entity_unidentified_fields(dict1({str_short("success_type"), lt1(11)})), "Result<Int64_, Error_>"},
        {entity_unidentified_fields(dict1({str_short("success_type"), et})), "Result<ET::" + et_text.substr(3) + ", Error_>"},
        {entity_unidentified_fields(
             dict1({str_short("success_type"), entity_unidentified_fields(dict1({str_short("success_type"), lt1(7)}))})),
         "Result<Result<Nil_, Error_>, Error_>"},
    };
    for (const auto& c : cases) EXPECT_EQ(text(c.value), c.expected);
    EXPECT_NE(panic_text([&] { text(entity_unidentified_fields(dict1({}))); }).find("success_type"), std::string::npos);
    EXPECT_NE(panic_text([&] { text(entity_unidentified_fields(dict1({str_short("success_type"), i8(1)}))); })
                  .find("success_type"),
              std::string::npos);
}
