#include <gtest/gtest.h>

#include "../../test_values.hpp"
#include "qel_functions/entities/construct_entity.hpp"
#include "union_types/type_definitions.hpp"

using namespace test_values;
using qel::layout_types::Array_;
using qel::layout_types::Dict_;
using qel::layout_types::EntityType_;
namespace qe = qel::qel_functions::entities;
namespace ut = qel::union_types;

namespace {

const std::string kSnapshot = "🧊-43657436a67864532541-76485123054b8734ba43f932";
const std::string kPlatonic = "🍃-43657436a67864532541";

Bytes hex(std::string_view digits) {
    Bytes b;
    for (std::size_t i = 0; i + 1 < digits.size(); i += 2)
        b.push_back(static_cast<std::uint8_t>(std::stoi(std::string(digits.substr(i, 2)), nullptr, 16)));
    return b;
}
const Bytes kSnapshotBytes = hex("43657436a6786453254176485123054b8734ba43f932");
const Bytes kHashBytes = Bytes(32, 0xab);

Bytes uid_type() {
    auto b = ut::named_type_bytes(ut::NamedType::UID);
    return Bytes(b.begin(), b.end());
}
const Bytes kEllipsis = {47, 2};
const Bytes kEmptyDict = {36, 0};

// The 89 family: two header bytes, the token, the whole size in 48 bits, then the body.
Bytes family(std::uint8_t sub, const Bytes& body) {
    Bytes b = cat({{89, sub}, kToken});
    const std::uint64_t total = 2 + 5 + 6 + body.size();
    for (int i = 0; i < 6; ++i) b.push_back(static_cast<std::uint8_t>(total >> (8 * i)));
    return cat({b, body});
}

EntityType_ et() { return *EntityType_::new_from_hex_encoding("0102030405"); }

Bytes bytes_of(const Any0_& v) {
    auto b = v.to_bytes();
    return Bytes(b.begin(), b.end());
}

// The type `UID` alone takes more than the short array form holds.
Bytes long_array(const std::vector<Bytes>& elements) {
    Bytes payload;
    for (const Bytes& e : elements) payload.insert(payload.end(), e.begin(), e.end());
    return with_u64_len(41, payload);
}

struct Built {
    Pool pool;
    std::expected<Any0_, std::string> operator()(std::initializer_list<Bytes> args, const Bytes& fields = kEmptyDict,
                                                 bool remove_empty_fields = false) {
        const Array_ a = *pool(long_array(args)).narrow<Array_>();
        const Dict_ d = *pool(fields).narrow<Dict_>();
        return qe::try_construct_entity(et(), a, d, remove_empty_fields);
    }
};

}  // namespace

TEST(ConstructEntity, EachIdentityGivesItsForm) {
    const Bytes f = dict1({str_short("a"), i64(1)});
    const Bytes meta = dict1({str_short("m"), i64(2)});
    struct Case {
        const char* name;
        std::vector<Bytes> args;
        Bytes fields;
        Bytes expected;
    };
    std::string ab;
    for (int i = 0; i < 32; ++i) ab += "ab";
    const Bytes value_hash = str_short("🗿-" + ab);
    const Bytes merkle_hash = str_short("🪨-" + ab);
    const std::vector<Case> cases = {
        {"nothing", {}, kEmptyDict, entity_unidentified()},
        {"fields only", {}, f, entity_unidentified_fields(f)},
        {"platonic UID", {str_short(kPlatonic)}, kEmptyDict, cat({{33}, kToken, hex("43657436a67864532541")})},
        {"platonic UID ignores what follows", {str_short(kPlatonic), i64(9), kEllipsis}, f,
         cat({{45}, kToken, hex("43657436a67864532541"), f})},
        {"snake-case name", {str_short("ada_l")}, f, entity_local_name_fields(str_short("ada_l"), f)},
        {"empty name", {str_short("")}, kEmptyDict, entity_local_name(str_short(""))},
        {"integer name as Int64", {i8(5)}, kEmptyDict, entity_local_name(i64(5))},
        {"unsigned integer name", {u64(5)}, kEmptyDict, entity_local_name(i64(5))},
        {"UID marker, nil name", {uid_type()}, kEmptyDict, entity_local_name(nil(), 1)},
        {"UID marker and a name", {uid_type(), str_short("x")}, f, entity_local_name_fields(str_short("x"), f, 1)},
        {"UID marker and an integer", {uid_type(), i32(-3)}, kEmptyDict, entity_local_name(i64(-3), 1)},
        {"snapshot", {str_short(kSnapshot)}, kEmptyDict, cat({{34}, kToken, kSnapshotBytes})},
        {"snapshot with fields", {str_short(kSnapshot)}, f, family(1, cat({kSnapshotBytes, nil(), f}))},
        {"partial snapshot", {str_short(kSnapshot), kEllipsis}, kEmptyDict,
         family(2, cat({kSnapshotBytes, nil(), kEmptyDict}))},
        {"snapshot with metadata", {str_short(kSnapshot), meta}, kEmptyDict,
         family(1, cat({kSnapshotBytes, meta, kEmptyDict}))},
        {"partial snapshot with metadata", {str_short(kSnapshot), meta, kEllipsis}, f,
         family(2, cat({kSnapshotBytes, meta, f}))},
        {"value hash", {value_hash}, kEmptyDict, cat({{86, 1}, kToken, kHashBytes})},
        {"Merkle hash gives the same", {merkle_hash, kEllipsis}, kEmptyDict, cat({{86, 1}, kToken, kHashBytes})},
        {"hash with fields", {value_hash}, f, family(3, cat({kHashBytes, nil(), f}))},
        {"hash with metadata", {merkle_hash, meta, kEllipsis}, kEmptyDict, family(3, cat({kHashBytes, meta, kEmptyDict}))},
    };
    for (const Case& c : cases) {
        Pool pool;
        const Array_ a = *pool(long_array(c.args)).narrow<Array_>();
        const Dict_ d = *pool(c.fields).narrow<Dict_>();
        SCOPED_TRACE(c.name);
        auto built = qe::try_construct_entity(et(), a, d, false);
        ASSERT_TRUE(built.has_value()) << built.error();
        EXPECT_EQ(bytes_of(*built), c.expected) << c.name;
    }
}

TEST(ConstructEntity, RefusalsNameTheArgument) {
    const Bytes meta = dict1({str_short("m"), i64(2)});
    const Bytes value_hash = str_short("🗿-" + std::string(64, 'c'));
    struct Case {
        std::vector<Bytes> args;
        std::string message;
    };
    const std::vector<Case> cases = {
        {{f64(1.5)}, "Invalid argument type for 'construct_entity' QelOp"},
        {{boolean(1)}, "Invalid argument type for 'construct_entity' QelOp"},
        {{str_short("Not Snake")}, "string argument for 'construct_entity' QelOp must be a valid platonic UID ('🍃-...') / "
                                   "db state uid ('🧊-...') / value hash ('🗿-...') / typed Merkle hash ('🪨-...') or a "
                                   "valid local name (snake case, no spaces, no special characters)"},
        {{u64(9223372036854775808ull)}, "construct_entity QelOp: integer argument must be convertible to a i64"},
        {{i128(-(static_cast<__int128>(1) << 63) - 1)}, "construct_entity QelOp: integer argument must be convertible to a i64"},
        {{cat({{30}, kToken})}, "Type argument in 'construct_entity' must be UID. Got: "},
        {{uid_type(), str_short("Bad Name")}, "Local name argument after UID in 'construct_entity' must be valid snake_case"},
        {{uid_type(), f64(1)}, "Second argument after UID in 'construct_entity' must be a string or integer (local name)"},
        {{uid_type(), u64(~0ull)}, "construct_entity QelOp: integer argument must be convertible to a i64"},
        {{str_short(kSnapshot), i64(1)}, "Second argument after SnapshotUID must be metadata (Dict) or Ellipsis (...)"},
        {{str_short(kSnapshot), meta, i64(1)}, "Expected Ellipsis (...) after metadata dict in SnapshotUID constructor"},
        {{value_hash, i64(1)}, "Second argument after hash UID must be metadata (Dict) or Ellipsis (...)"},
        {{value_hash, meta}, "Expected Ellipsis (...) after metadata dict in hash-based entity constructor"},
        {{value_hash, meta, meta}, "Expected Ellipsis (...) after metadata dict in hash-based entity constructor"},
    };
    for (const Case& c : cases) {
        Pool pool;
        const Array_ a = *pool(long_array(c.args)).narrow<Array_>();
        const Dict_ d = *pool(kEmptyDict).narrow<Dict_>();
        auto built = qe::try_construct_entity(et(), a, d, false);
        ASSERT_FALSE(built.has_value()) << c.message;
        EXPECT_TRUE(built.error().starts_with(c.message)) << built.error();
    }
    // The snapshot and hashed constructors check the fields rule themselves.
    Built build;
    const Bytes odd = dict1({str_short("x_"), i64(2)});
    EXPECT_TRUE(build({str_short(kSnapshot)}, odd).error().starts_with("Failed to construct EntitySnapshotFields_: "));
    EXPECT_TRUE(build({str_short(kSnapshot), kEllipsis}, odd).error().starts_with(
        "Failed to construct EntitySnapshotPartialFields_: "));
    EXPECT_TRUE(build({value_hash}, odd).error().starts_with("Failed to construct EntityHashedPartialFields_: "));
    // Native callers that must not go on get the same text as a panic.
    Pool pool;
    const Array_ a = *pool(array1({f64(1.5)})).narrow<Array_>();
    const Dict_ d = *pool(kEmptyDict).narrow<Dict_>();
    EXPECT_EQ(panic_text([&] { qe::construct_entity(et(), a, d, false); }),
              "Invalid argument type for 'construct_entity' QelOp");
}

TEST(ConstructEntity, FieldsAreCopiedWithStringNamesUnlessEmptyPluralFieldsAreRemoved) {
    Built build;
    const Bytes empty_set = {96, 0};
    const Bytes tags_empty = dict1({str_short("tags_"), empty_set, str_short("tags"), empty_set,
                                    str_short("items_"), array1({}), str_short("m_"), kEmptyDict,
                                    str_short("full_"), set1({i64(1)})});
    auto kept = build({}, tags_empty, false);
    EXPECT_EQ(bytes_of(*kept), entity_unidentified_fields(tags_empty));
    auto removed = build({}, tags_empty, true);
    EXPECT_EQ(bytes_of(*removed),
              entity_unidentified_fields(dict1({str_short("tags"), empty_set, str_short("items_"), array1({}),
                                                str_short("full_"), set1({i64(1)})})));
    // Nothing to drop: the dict as given.
    const Bytes plain = dict1({str_short("a"), i64(1)});
    EXPECT_EQ(bytes_of(*build({}, plain, true)), entity_unidentified_fields(plain));
    // Every field dropped still gives the form with fields.
    EXPECT_EQ(bytes_of(*build({}, dict1({str_short("x_"), empty_set}), true)), entity_unidentified_fields(kEmptyDict));
    // A name that is no string is refused in both modes, before any identity is written.
    const Bytes odd = dict1({str_short("a"), i64(1), i64(1), i64(2)});
    for (bool remove : {false, true}) {
        EXPECT_EQ(build({}, odd, remove).error(), "field names must be strings");
        EXPECT_EQ(build({str_short(kPlatonic)}, odd, remove).error(), "field names must be strings");
        EXPECT_EQ(build({str_short(kSnapshot)}, odd, remove).error(), "field names must be strings");
    }
}

TEST(ConstructEntity, ValueLevelCallOfAnEntityTypeTakesFieldsOnly) {
    Pool pool;
    const Array_ none = *pool(array1({})).narrow<Array_>();
    const Array_ one = *pool(array1({str_short("ada")})).narrow<Array_>();
    const Dict_ fields = *pool(dict1({str_short("tags_"), kEmptyDict})).narrow<Dict_>();
    EXPECT_EQ(et().construct(one, fields).error(),
              "EntityType positional constructor arguments are not yet supported in represented expressions");
    EXPECT_EQ(bytes_of(*et().construct(none, fields)),
              entity_unidentified_fields(dict1({str_short("tags_"), {96, 0}})));
    const Dict_ bad = *pool(dict1({str_short("x__"), array1({})})).narrow<Dict_>();
    EXPECT_EQ(et().construct(none, bad).error(),
              "Invalid field name 'x__': field names can have at most one trailing underscore");
}
