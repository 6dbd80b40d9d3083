#include <gtest/gtest.h>

#include <string>

#include "../../test_values.hpp"
#include "qel_functions/hashing/merkle_hash.hpp"
#include "qel_functions/hashing/msd_hash.hpp"
#include "qel_functions/hashing/value_hash.hpp"
#include "various/digests.hpp"

using namespace test_values;
namespace qh = qel::qel_functions::hashing;

namespace {

Bytes lt1(std::uint8_t c) { return {47, 0, c}; }
Bytes entity_type(const Bytes& token = kToken) { return cat({{30}, token}); }
Bytes field(std::int8_t arity, std::string_view name, const Bytes& t) { return array1({i8(arity), str_short(name), t}); }
Bytes u48_total(Bytes b, std::size_t at, std::uint64_t v) {
    for (int i = 0; i < 6; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
    return b;
}
Bytes snapshot_fields(std::uint8_t sub, const Bytes& fields) {
    Bytes b = cat({{89, sub}, kToken, Bytes(6, 0), Bytes(22, 0x41), nil(), fields});
    return u48_total(b, 7, b.size());
}
// Masked and repeated: the 48-bit payload length at 2 counts what follows the first 8 bytes.
Bytes sized70(std::uint8_t sub, const Bytes& rest) {
    Bytes b = cat({{70, sub}, Bytes(6, 0), rest});
    return u48_total(b, 2, b.size() - 8);
}
Bytes annotated_type(const Bytes& inner, const Bytes& annotation) {
    Bytes b = cat({{70, 12}, Bytes(8, 0), inner, annotation});
    const std::uint64_t n = b.size();
    for (int i = 0; i < 8; ++i) b[2 + i] = static_cast<std::uint8_t>(n >> (8 * i));
    return b;
}
Bytes annotation(const Bytes& value) { return cat({{72}, kOtherToken, value}); }
Bytes some_fields() { return dict1({str_short("a"), i64(1), str_short("b"), str_short("x")}); }

Bytes preimage(Pool& pool, const Bytes& enc) {
    auto p = qh::merkle_preimage(pool(enc));
    EXPECT_TRUE(p.has_value());
    return p ? p->bytes : Bytes{};
}

}  // namespace

// Every preimage size the stored format fixes, one fixture per kind.
TEST(MerkleHash, PreimageSizesOfEveryComposite) {
    const Bytes one_field = array1({field(1, "a", lt1(11))});
    const struct {
        const char* what;
        Bytes value;
        std::size_t size;
    } cases[] = {
        {"set", set1({i64(1), i8(2)}), 414},
        {"dict", dict2({str_short("k"), nil()}), 415},
        {"entity with fields", entity_unidentified_fields(some_fields()), 399},
        {"entity with uid and fields", entity_uid_fields(some_fields()), 409},
        {"entity with a local name and fields", entity_local_name_fields(str_short("nm"), some_fields()), 399 + 4},
        {"error", error_without_uid(some_fields()), 434},
        {"effect instance", fx_instance(entity_unidentified_fields(some_fields())), 74},
        {"snapshot with fields", snapshot_fields(1, some_fields()), 500},
        {"partial snapshot with fields", snapshot_fields(2, some_fields()), 508},
        {"union", cat({{48}, array1({lt1(11), lt1(10)})}), 421},
        {"intersection", cat({{49}, array1({lt1(11)})}), 428},
        {"refined entity type", cat({{66, 1}, kToken, {1, 1}, one_field}), 438},
        {"refined effect type", cat({{66, 11}, kToken, {0}, one_field}), 433},
        {"refined error type", cat({{66, 10}, kToken, {0, 1}, one_field}), 437},
        {"refined dict b", cat({{66, 7}, {1}, one_field}), 426},
        {"refined graph type", cat({{66, 12}, {0}, array1({entity_type()})}), 430},
        {"one-of", cat({{70, 5}, set1({i64(1)})}), 64},
        {"sequence", cat({{70, 8}, array1({lt1(11)})}), 66},
        {"subsequence", cat({{70, 22}, array1({lt1(11)})}), 69},
        {"refined tuple", cat({{66, 8}, array1({lt1(11)})}), 71},
        {"relation triple type", cat({{53}, kToken, entity_type(), entity_type(kOtherToken)}), 123},
        {"minus relation triple type", cat({{55}, kToken, entity_type(), entity_type()}), 129},
        {"symbolic expression", cat({{62}, entity_unidentified_fields(some_fields())}), 77},
        {"z-expression", cat({{61}, entity_unidentified_fields(some_fields())}), 70},
        {"function", cat({{71, 7}, some_fields()}), 66},
        {"lambda", cat({{71, 5}, entity_unidentified_fields(some_fields())}), 64},
        {"simple method", cat({{71, 6}, entity_unidentified_fields(some_fields())}), 75},
        {"slice", cat({{47, 3}, array1({i64(1), i64(10), i64(2)})}), 66},
        {"annotation", annotation(i64(3)), 74},
        {"empty lazy value", with_u64_len(28, {}), 37},
        {"chain of two terms", with_u64_len(25, cat({i64(1), nil()})), 30 + 8 + 78},
        {"refined array", cat({{66, 2}, lt1(11)}), 71},
        {"refined dict a", cat({{66, 6}, lt1(17), lt1(11)}), 111},
        {"complement", cat({{70, 4}, lt1(11)}), 73},
        {"masked", sized70(21, cat({lt1(11), lt1(10)})), 111},
        {"repeated without a constraint", sized70(13, cat({lt1(11), nil()})), 75},
        {"repeated with a constraint", sized70(13, cat({lt1(11), cat({{61}, entity_unidentified()})})), 114},
        {"annotated type", annotated_type(lt1(11), annotation(nil())), 119},
        {"array of two", array1({i64(1), i64(2)}), 64},
    };
    for (const auto& c : cases) {
        Pool pool;
        EXPECT_EQ(preimage(pool, c.value).size(), c.size) << c.what;
    }
}

// The exact bytes of the fixed-form preimages and the 39-byte result built from them.
TEST(MerkleHash, PreimageBytesAndResult) {
    Pool pool;
    // an empty set: the final tag, a zero count and the empty multiset (the number one)
    Bytes empty_set = cat({text_bytes("qel-merkle-hash-set-v2"), Bytes(8, 0), {1}, Bytes(383, 0)});
    EXPECT_EQ(preimage(pool, set1({})), empty_set);

    // an unidentified entity with no fields: form byte 3, the type bytes, count, multiset
    Bytes no_fields = cat({{3, 30}, kToken, Bytes(8, 0), {1}, Bytes(383, 0)});
    EXPECT_EQ(preimage(pool, entity_unidentified_fields(dict1({}))), no_fields);

    // leaves hash their own encoding; the result carries 87, the descriptor and the digest
    const Any0_ five = pool(i8(5));
    EXPECT_EQ(qh::merkle_preimage(five)->bytes, i8(5));
    const auto r = qh::merkle_hash_bytes(five);
    const auto d = qel::various::blake3_digest(i8(5));
    EXPECT_EQ(Bytes(r.begin(), r.begin() + 7), (Bytes{87, 4, 12, 0, 0, 0, 0}));
    EXPECT_EQ(Bytes(r.begin() + 7, r.end()), Bytes(d.begin(), d.end()));

    // arrays: the bare element digests in order
    const auto one = qh::merkle_hash_bytes(pool(i64(1)));
    EXPECT_EQ(preimage(pool, array1({i64(1)})), Bytes(one.begin() + 7, one.end()));

    // wrappers: tag + the child value, no prefix
    const auto arr = qh::merkle_hash_bytes(pool(array1({lt1(11)})));
    EXPECT_EQ(preimage(pool, cat({{70, 8}, array1({lt1(11)})})),
              cat({text_bytes("qel-merkle-hash-sequence-v1"), Bytes(arr.begin(), arr.end())}));

    // a Merkle hash is its own hash
    Bytes mh(r.begin(), r.end());
    EXPECT_FALSE(qh::merkle_preimage(pool(mh)).has_value());
    const auto again = qh::merkle_hash_bytes(pool(mh));
    EXPECT_EQ(Bytes(again.begin(), again.end()), mh);
}

TEST(MerkleHash, DescriptorsOfTypedKinds) {
    Pool pool;
    const struct {
        Bytes value;
        Bytes descriptor;
    } cases[] = {
        {entity_unidentified_fields(some_fields()), cat({{1}, kToken})},
        {fx_instance(entity_unidentified_fields(some_fields(), kOtherToken)), cat({{2}, kOtherToken})},
        {error_without_uid(some_fields()), cat({{3}, kToken})},
        {entity_unidentified(), {5, 35, 0, 0, 0, 0}},
        {lt1(11), {5, 11, 0, 0, 0, 0}},
        {cat({{47, 1}, {42, 16}}), {6, 42, 16, 0, 0, 0}},
        {cat({{70, 8}, array1({})}), {6, 70, 8, 0, 0, 0}},
        {time_ticks(3), {5, 67, 0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        auto r = qh::merkle_hash_bytes(pool(c.value));
        EXPECT_EQ(Bytes(r.begin() + 1, r.begin() + 7), c.descriptor);
    }
}

TEST(MerkleHash, FailuresNameTheKind) {
    Pool pool;
    // a member of a union enters by its bytes, so an unhashable member type does not fail there
    const Bytes hex_string = cat({{70, 6}, nil()});
    EXPECT_EQ(panic_text([&] { qh::merkle_hash_bytes(pool(hex_string)); }).rfind(
                  "not yet implemented: merkle_hash(Type_) is not implemented for ", 0),
              0u);
    EXPECT_EQ(panic_text([&] { qh::merkle_hash_bytes(pool(cat({{48}, array1({hex_string})}))); }), "<no panic>");
    EXPECT_EQ(panic_text([&] { qh::merkle_hash_bytes(pool(cat({{66, 1}, kToken, {1, 9}, array1({})}))); }),
              "💥 Invalid uid_specification flag value: 9");
    EXPECT_EQ(panic_text([&] { qh::merkle_hash_bytes(pool(cat({{66, 1}, kToken, {1, 1}, array1({i64(1)})}))); }),
              "RefinedEntityType fields are triples");
    EXPECT_EQ(panic_text([&] { qh::merkle_hash_bytes(pool(sized70(13, cat({lt1(11), i64(1)})))); }),
              "internal error: entered unreachable code: invalid state in 'Repeated_': quantity_constraint must be "
              "a ZExpression or Nil");
    Bytes bad_meta = snapshot_fields(1, some_fields());
    bad_meta[35] = 9;
    EXPECT_EQ(panic_text([&] { qh::merkle_hash_bytes(pool(bad_meta)); }),
              "EntitySnapshotFields_ metadata must be Dict or Nil, found header byte: 9");
}

TEST(MsdHash, ContainersAndTriples) {
    Pool pool;
    const auto empty = [&](const Bytes& v) { return qh::msd_digest(pool(v)); };
    EXPECT_EQ(empty(array1({}))[0], 2);
    EXPECT_EQ(empty(set2({}))[0], 3);
    EXPECT_EQ(empty(dict1({}))[0], 4);
    // a set member repeated twice cancels out of the XOR
    EXPECT_EQ(qh::msd_digest(pool(set1({i64(7), i64(7)}))), empty(set1({})));

    // a triple: each member's digest rotated right by 2, 1, 0 bytes, XORed, then hashed
    const auto a = qh::msd_digest(pool(i32(1))), b = qh::msd_digest(pool(str_short("f"))),
               c = qh::msd_digest(pool(i32(3)));
    std::array<std::uint8_t, 32> acc{};
    for (std::size_t i = 0; i < 32; ++i) acc[i] = a[(i + 30) % 32] ^ b[(i + 31) % 32] ^ c[i];
    const auto triple = pool(array1({i32(1), str_short("f"), i32(3)}));
    EXPECT_EQ(qh::triple_hash(*triple.narrow<qel::layout_types::Array_>()), qel::various::blake3_digest(acc));
}

TEST(ValueHash, DescriptorsAndUnsupportedKinds) {
    Pool pool;
    EXPECT_EQ(qh::value_hash_kind(pool(error_without_uid(some_fields())).to_bytes())->descriptor[0], 3);
    EXPECT_EQ(qh::value_hash_kind(pool(date(2024, 1, 2)).to_bytes())->descriptor[1], 68);
    EXPECT_FALSE(qh::value_hash_kind(pool(cat({{48}, array1({})})).to_bytes()).has_value());
    EXPECT_EQ(panic_text([&] { qh::value_hash(pool(lt1(11))); }).rfind(
                  "not yet implemented: value_hash not yet implemented for type: ", 0),
              0u);
}
