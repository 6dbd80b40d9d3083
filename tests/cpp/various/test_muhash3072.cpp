#include "various/muhash3072.hpp"

#include <gmp.h>
#include <gtest/gtest.h>

#include <random>
#include <string_view>
#include <vector>

namespace qel::various {
namespace {

// A GMP integer that frees itself.
struct Mpz {
    mpz_t v;
    Mpz() { mpz_init(v); }
    ~Mpz() { mpz_clear(v); }
    Mpz(const Mpz&) = delete;
    Mpz& operator=(const Mpz&) = delete;
};

void to_mpz(const Num3072& n, Mpz& out) { mpz_import(out.v, Num3072::kLimbs, -1, 8, 0, 0, n.limbs.data()); }

Num3072 from_mpz(const Mpz& x) {
    Num3072 n;
    std::size_t count = 0;
    mpz_export(n.limbs.data(), &count, -1, 8, 0, 0, x.v);
    return n;
}

void prime(Mpz& p) {
    mpz_ui_pow_ui(p.v, 2, 3072);
    mpz_sub_ui(p.v, p.v, Num3072::kMaxPrimeDiff);
}

Num3072 random_number(std::mt19937_64& rng) {
    Num3072 n;
    for (auto& limb : n.limbs) limb = rng();
    return n;
}

std::span<const std::uint8_t> bytes_of(std::string_view s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

TEST(MuHash3072, EmptyMultisetIsOne) {
    const auto b = MuHash3072{}.normalized_bytes();
    EXPECT_EQ(b[0], 1);
    for (std::size_t i = 1; i < b.size(); ++i) ASSERT_EQ(b[i], 0) << i;
}

TEST(MuHash3072, OrderDoesNotMatterButMultiplicityDoes) {
    MuHash3072 ab, ba, a, aa, empty_element;
    ab.insert(bytes_of("a"));
    ab.insert(bytes_of("b"));
    ba.insert(bytes_of("b"));
    ba.insert(bytes_of("a"));
    a.insert(bytes_of("a"));
    aa.insert(bytes_of("a"));
    aa.insert(bytes_of("a"));
    empty_element.insert({});
    EXPECT_EQ(ab.normalized_bytes(), ba.normalized_bytes());
    EXPECT_NE(a.normalized_bytes(), aa.normalized_bytes());
    EXPECT_NE(ab.normalized_bytes(), a.normalized_bytes());
    EXPECT_NE(empty_element.normalized_bytes(), MuHash3072{}.normalized_bytes());

    // One element is the number its BLAKE3 output stands for, reduced below p: a GMP reference.
    MuHash3072 x;
    x.insert(bytes_of("a"));
    Mpz got, p;
    prime(p);
    to_mpz(Num3072::from_bytes(x.normalized_bytes()), got);
    EXPECT_LT(mpz_cmp(got.v, p.v), 0);
    EXPECT_GT(mpz_sgn(got.v), 0);
}

TEST(Num3072, FullReduceAndOverflowTest) {
    Num3072 all_ones;
    all_ones.limbs.fill(~std::uint64_t{0});
    EXPECT_TRUE(all_ones.is_overflow());
    all_ones.full_reduce();
    Num3072 expected;
    expected.limbs[0] = 1103716;
    EXPECT_EQ(all_ones.limbs, expected.limbs);

    Mpz p;
    prime(p);
    Num3072 pn = from_mpz(p);
    EXPECT_TRUE(pn.is_overflow());
    pn.full_reduce();
    EXPECT_EQ(pn.limbs, Num3072{}.limbs);

    Mpz below;
    mpz_sub_ui(below.v, p.v, 1);
    EXPECT_FALSE(from_mpz(below).is_overflow());
}

TEST(Num3072, MultiplyAgreesWithGmp) {
    std::mt19937_64 rng(7);
    Mpz p, ma, mb, want, got;
    prime(p);
    std::vector<std::pair<Num3072, Num3072>> cases;
    Num3072 top;
    top.limbs.fill(~std::uint64_t{0});  // 2^3072 - 1: above p
    Num3072 pm1 = from_mpz(p);
    pm1.limbs[0] -= 1;
    cases.push_back({top, top});
    cases.push_back({pm1, pm1});
    cases.push_back({Num3072::one(), top});
    cases.push_back({Num3072{}, top});
    for (int i = 0; i < 50; ++i) cases.push_back({random_number(rng), random_number(rng)});
    for (const auto& [a, b] : cases) {
        to_mpz(a, ma);
        to_mpz(b, mb);
        mpz_mul(want.v, ma.v, mb.v);
        mpz_mod(want.v, want.v, p.v);
        Num3072 r = a;
        r.multiply(b);
        to_mpz(r, got);
        mpz_mod(got.v, got.v, p.v);
        ASSERT_EQ(mpz_cmp(got.v, want.v), 0);
    }
}

TEST(Num3072, InverseAgreesWithGmp) {
    std::mt19937_64 rng(11);
    Mpz p, x, want, got;
    prime(p);
    std::vector<Num3072> inputs = {Num3072::one()};
    Num3072 pm1 = from_mpz(p);
    pm1.limbs[0] -= 1;
    inputs.push_back(pm1);
    Num3072 two;
    two.limbs[0] = 2;
    inputs.push_back(two);
    Num3072 small_top;  // only the highest limb set
    small_top.limbs[47] = 1;
    inputs.push_back(small_top);
    for (int i = 0; i < 40; ++i) {
        Num3072 n = random_number(rng);
        if (n.is_overflow()) n.full_reduce();
        inputs.push_back(n);
    }
    for (const Num3072& n : inputs) {
        to_mpz(n, x);
        ASSERT_NE(mpz_invert(want.v, x.v, p.v), 0);
        to_mpz(n.get_inverse(), got);
        ASSERT_EQ(mpz_cmp(got.v, want.v), 0);
    }
}

}  // namespace
}  // namespace qel::various
