#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <random>
#include <vector>

#include "layout_types/layout_handle.hpp"
#include "various/bytes_to_qel_value.hpp"

using namespace qel::various;
using Bytes = std::vector<std::uint8_t>;

namespace {

const BinaryDecodeLimits kPeer{67108864, 64, 100000};

std::string outcome(const Bytes& b, const BinaryDecodeLimits& limits = kPeer) {
    auto r = validate_qel_value(b, limits);
    if (!r) return r.error().to_string();
    if (*r < b.size()) return "TrailingBytes " + std::to_string(*r);
    return "ok " + std::to_string(*r);
}

Bytes nested_arrays(int levels, bool innermost_holds_nil) {
    Bytes v = innermost_holds_nil ? Bytes{40, 2, 7, 0} : Bytes{40, 0};
    for (int i = 1; i < levels; ++i) {
        Bytes outer = {40, static_cast<std::uint8_t>(v.size())};
        outer.insert(outer.end(), v.begin(), v.end());
        v = outer;
    }
    return v;
}

Bytes nils_in_array2(std::size_t count) {
    Bytes b = {41};
    std::uint64_t len = 2 * count;
    for (int k = 0; k < 8; ++k) b.push_back(static_cast<std::uint8_t>(len >> (8 * k)));
    for (std::size_t i = 0; i < count; ++i) { b.push_back(7); b.push_back(0); }
    return b;
}

}  // namespace

TEST(CheckedDecoder, Outcomes) {
    Bytes long_bytes_lie = {22, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    struct Case { Bytes in; std::string want; };
    const Case cases[] = {
        {{}, "EmptyInput"},
        {{255}, "StoredElsewhere"},
        {{7}, R"(Truncated { context: "fixed-size value", needed: 2, available: 1 })"},
        {{7, 0}, "ok 2"},
        {{7, 0, 0}, "TrailingBytes 2"},
        {{8, 2}, "InvalidBoolean(2)"},
        {{0, 5}, "UnknownHeader { first: 0, second: Some(5) }"},
        {{0}, "UnknownHeader { first: 0, second: None }"},
        {{57, 0}, "UnknownHeader { first: 57, second: Some(0) }"},
        {{96, 0}, "UnsupportedLayout { first: 96, second: Some(0) }"},
        {{66}, R"(Truncated { context: "two-byte header", needed: 2, available: 1 })"},
        {{66, 1}, "UnsupportedLayout { first: 66, second: Some(1) }"},
        {{70, 99}, "UnknownHeader { first: 70, second: Some(99) }"},
        {{17, 2, 0xC3, 0x28}, "InvalidUtf8"},
        {{19, 3, 0, 0, 0, 0, 0, 0, 0, 'a', 'b', 'c'}, "ok 12"},
        {{36, 6, 7, 0, 7, 0, 7, 0}, "InvalidDictionaryPairing"},
        {{36, 8, 7, 0, 7, 0, 7, 0, 7, 0}, "ok 10"},
        {{40, 5, 7, 0, 7}, R"(InvalidLength { context: "Array1", declared: 5, available: 3 })"},
        {long_bytes_lie, R"(InvalidLength { context: "BytesLong", declared: 18446744073709551615, available: 9 })"},
        {{44, 1, 2, 3, 4, 5, 40, 0}, "UnsupportedLayout { first: 40, second: Some(0) }"},
        {{44, 1, 2, 3, 4, 5, 0, 0}, "UnknownHeader { first: 0, second: Some(0) }"},
        {{69, 32, 1, 2}, "UnsupportedLayout { first: 32, second: Some(1) }"},
        {{75, 6, 17, 1, 'x'}, "ok 5"},
        {{75, 6, 20, 0}, "UnsupportedLayout { first: 20, second: Some(0) }"},
    };
    for (const auto& c : cases) EXPECT_EQ(outcome(c.in), c.want);
}

TEST(CheckedDecoder, Limits) {
    EXPECT_EQ(outcome(nested_arrays(65, false)), "ok 130");
    EXPECT_EQ(outcome(nested_arrays(65, true)), "NestingLimitExceeded { maximum: 64 }");
    EXPECT_EQ(outcome(nils_in_array2(99999)), "ok " + std::to_string(9 + 2 * 99999));
    EXPECT_EQ(outcome(nils_in_array2(100000)), "ValueLimitExceeded { maximum: 100000 }");
    // Short arrays inside a long one count each of their members too.
    auto pairs_of_nils = [](std::size_t count) {
        Bytes b = {41};
        std::uint64_t len = 4 * count;
        for (int k = 0; k < 8; ++k) b.push_back(static_cast<std::uint8_t>(len >> (8 * k)));
        for (std::size_t i = 0; i < count; ++i) b.insert(b.end(), {40, 2, 7, 0});
        return b;
    };
    EXPECT_EQ(outcome(pairs_of_nils(49999)), "ok " + std::to_string(9 + 4 * 49999));
    EXPECT_EQ(outcome(pairs_of_nils(50000)), "ValueLimitExceeded { maximum: 100000 }");
    Bytes big(67108865, 0);
    EXPECT_EQ(outcome(big), "RecordTooLarge { actual: 67108865, maximum: 67108864 }");
}

TEST(CheckedDecoder, DecodesInlineValuesAndRefusesTrailingBytes) {
    Bytes nil = {7, 0};
    auto r = bytes_to_qel_value_nested_checked(nil, kPeer);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->variant(), qel::layout_types::Any0Variant::Nil);
    auto t = bytes_to_qel_value_nested_checked(Bytes{7, 0, 0}, kPeer);
    ASSERT_FALSE(t);
    EXPECT_EQ(t.error().to_string(), "TrailingBytes { consumed: 2, total: 3 }");
}

namespace {

// The decoder as two separate steps, the walk and then the layout decoder's own nested check
// with the re-encoding compared: what the decoder must answer in every case.
std::string reference_outcome(const Bytes& b) {
    auto size = validate_qel_value(b, kPeer);
    if (!size) return size.error().to_string();
    if (*size < b.size()) return "TrailingBytes";
    auto decoded = decode_qel_value_layout(b);
    if (!decoded) return "LegacyLayoutError " + decoded.error();
    auto back = decoded->to_bytes();
    if (back.size() != b.size() || std::memcmp(back.data(), b.data(), b.size()) != 0) return "NonCanonicalEncoding";
    return "ok " + std::to_string(static_cast<int>(decoded->variant()));
}

std::string decoder_outcome(const Bytes& b) {
    auto v = bytes_to_qel_value_nested_checked(b, kPeer);
    if (!v) {
        const auto& e = v.error();
        if (e.kind == QelBinaryDecodeError::Kind::TrailingBytes) return "TrailingBytes";
        if (e.kind == QelBinaryDecodeError::Kind::LegacyLayoutError) return "LegacyLayoutError " + e.text;
        return e.to_string();
    }
    auto back = v->to_bytes();
    if (back.size() != b.size() || std::memcmp(back.data(), b.data(), b.size()) != 0) return "re-encodes differently";
    return "ok " + std::to_string(static_cast<int>(v->variant()));
}

void put_u64(Bytes& out, std::uint64_t x) {
    for (int k = 0; k < 8; ++k) out.push_back(static_cast<std::uint8_t>(x >> (8 * k)));
}

// A random value of the layouts peers send most (numbers, texts, bytes, arrays, dicts), now and
// then one whose content the two checks judge differently (a layout type object naming any code).
void random_value(std::mt19937& rng, int depth, Bytes& out) {
    auto pick = [&](int n) { return static_cast<int>(rng() % n); };
    const int kind = depth > 0 ? pick(11) : pick(8);
    switch (kind) {
    case 0: out.insert(out.end(), {7, 0}); break;
    case 1: out.insert(out.end(), {8, static_cast<std::uint8_t>(pick(2))}); break;
    case 2: out.insert(out.end(), {10, 1, 2, 3, 4}); break;
    case 3: out.push_back(16); put_u64(out, rng()); break;
    case 4: {
        static const char* kChars[] = {"a", "Z", " ", "\xC3\xA9", "\xE6\xBC\xA2", "\xF0\x9F\x98\x80"};
        std::string text;
        for (int i = pick(20); i > 0; --i) text += kChars[pick(6)];
        out.insert(out.end(), {17, static_cast<std::uint8_t>(text.size())});
        out.insert(out.end(), text.begin(), text.end());
        break;
    }
    case 5: {
        const int n = pick(12);
        out.insert(out.end(), {20, static_cast<std::uint8_t>(n)});
        for (int i = 0; i < n; ++i) out.push_back(static_cast<std::uint8_t>(rng()));
        break;
    }
    case 6: out.push_back(11); put_u64(out, rng()); break;
    case 7: out.insert(out.end(), {47, 0, static_cast<std::uint8_t>(pick(8) == 0 ? rng() : 10)}); break;
    default: {
        // An array or a dict, in the one-byte length form when it fits; some arrays are long runs
        // of one kind of number, as lists of numbers are.
        const bool dict = kind == 10;
        Bytes members;
        if (!dict && pick(3) == 0) {
            Bytes one;
            random_value(rng, 0, one);
            for (int i = pick(40); i > 0; --i) members.insert(members.end(), one.begin(), one.end());
        }
        // Now and then a dict with a key short of its value.
        for (int i = pick(6) * (dict ? 2 : 1) + (dict && pick(8) == 0); i > 0; --i) random_value(rng, depth - 1, members);
        const bool wide = members.size() > 255 || kind == 9;
        out.push_back(dict ? (wide ? 37 : 36) : (wide ? 41 : 40));
        if (wide) put_u64(out, members.size());
        else out.push_back(static_cast<std::uint8_t>(members.size()));
        out.insert(out.end(), members.begin(), members.end());
    }
    }
}

}  // namespace

// A value of some MiB is copied whole (its pages mapped ahead of the copy), from any alignment.
TEST(CheckedDecoder, CopiesLargeValuesWhole) {
    for (std::size_t n : {std::size_t{3} << 20, (std::size_t{1} << 20) + 4093}) {
        Bytes b = {22};
        put_u64(b, n);
        for (std::size_t i = 0; i < n; ++i) b.push_back(static_cast<std::uint8_t>(i * 7 + i / 4096));
        EXPECT_EQ(decoder_outcome(b), reference_outcome(b));
        EXPECT_EQ(decoder_outcome(b), "ok " + std::to_string(static_cast<int>(qel::layout_types::Any0Variant::BytesLong)));
    }
}

// The walk vouches for most inputs so that the nested check is not run twice; whole, cut short or
// with a byte changed, every input must still get exactly the answer of the two steps in turn.
TEST(CheckedDecoder, AnswersAsTheWalkThenTheNestedCheck) {
    std::mt19937 rng(4711);
    std::map<std::string, int> seen;
    for (int i = 0; i < 4000; ++i) {
        Bytes v;
        random_value(rng, 1 + static_cast<int>(rng() % 4), v);
        Bytes tried[] = {v, v, v, v};
        tried[1].resize(rng() % v.size());
        tried[2][rng() % v.size()] ^= static_cast<std::uint8_t>(1u << (rng() % 8));
        tried[3][rng() % v.size()] = static_cast<std::uint8_t>(rng());
        for (const Bytes& b : tried) {
            const std::string want = reference_outcome(b);
            ASSERT_EQ(decoder_outcome(b), want) << testing::PrintToString(b);
            ++seen[want.substr(0, want.find_first_of(" {("))];
        }
    }
    // Values, refusals by the walk and refusals by the nested check all occur.
    EXPECT_GT(seen["ok"], 1000);
    EXPECT_GT(seen["LegacyLayoutError"], 20);
    EXPECT_GT(seen["InvalidUtf8"] + seen["InvalidLength"] + seen["UnknownHeader"], 100);
}

// The shared nested check passes over runs of numbers, nils and short texts in place; on the same
// inputs it must accept exactly what its plain walk, one work entry per value, accepts.
TEST(NestedCheck, PassingOverRunsInPlaceAcceptsWhatThePlainWalkAccepts) {
    std::mt19937 rng(1913);
    int accepted = 0;
    for (int i = 0; i < 4000; ++i) {
        Bytes v;
        random_value(rng, 1 + static_cast<int>(rng() % 4), v);
        Bytes tried[] = {v, v, v};
        tried[1][rng() % v.size()] ^= static_cast<std::uint8_t>(1u << (rng() % 8));
        tried[2][rng() % v.size()] = static_cast<std::uint8_t>(rng() % 4 == 0 ? 1 + rng() % 3 : rng());
        for (const Bytes& b : tried) {
            auto quick = qel::layout_types::checked_nested_sizes(b);
            auto plain = qel::layout_types::checked_nested_sizes_plain(b);
            ASSERT_EQ(quick.has_value(), plain.has_value()) << testing::PrintToString(b);
            if (quick) {
                ASSERT_EQ(*quick, *plain);
                ++accepted;
            } else {
                ASSERT_EQ(quick.error(), plain.error());
            }
        }
    }
    EXPECT_GT(accepted, 4000);
}
