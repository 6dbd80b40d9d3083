#include "various/muhash3072.hpp"

#include <bit>
#include <cstring>
#include <string_view>

#include "blake3.h"

namespace qel::various {
namespace {

using u64 = std::uint64_t;
using u128 = unsigned __int128;
using i64 = std::int64_t;
using i128 = __int128;

// A 192-bit accumulator (c0 lowest) for product scanning.
struct Acc {
    u64 c0 = 0, c1 = 0, c2 = 0;

    void add_product(u64 a, u64 b) noexcept {
        const u128 t = static_cast<u128>(a) * b;
        u128 low = static_cast<u128>(c0) + static_cast<u64>(t);
        c0 = static_cast<u64>(low);
        u128 mid = static_cast<u128>(c1) + static_cast<u64>(t >> 64) + static_cast<u64>(low >> 64);
        c1 = static_cast<u64>(mid);
        c2 += static_cast<u64>(mid >> 64);
    }
    // Adds d * n, where d is another accumulator and n fits in 64 bits.
    void add_scaled(const Acc& d, u64 n) noexcept {
        u128 t = static_cast<u128>(d.c0) * n + c0;
        c0 = static_cast<u64>(t);
        t = (t >> 64) + static_cast<u128>(d.c1) * n + c1;
        c1 = static_cast<u64>(t);
        c2 += static_cast<u64>(t >> 64) + d.c2 * n;
    }
    u64 extract() noexcept {
        const u64 n = c0;
        c0 = c1;
        c1 = c2;
        c2 = 0;
        return n;
    }
};

constexpr std::string_view kElementContext = "qel-muhash3072-element-v1";

// The safegcd inverse works on 50 signed limbs of 62 bits.
constexpr int kN62 = 50;
constexpr u64 kM62 = ~u64{0} >> 2;
constexpr u64 kModInv62 = 0x70a1421da087d93;  // p^-1 mod 2^62
using Signed62 = std::array<i64, kN62>;

constexpr Signed62 modulus62() {
    Signed62 p{};
    p[0] = -static_cast<i64>(Num3072::kMaxPrimeDiff);
    p[kN62 - 1] = i64{1} << 34;
    return p;
}
constexpr Signed62 kP62 = modulus62();

// T[k] = -(2k + 1)^-1 mod 256.
constexpr std::array<std::uint8_t, 128> inverse_table() {
    std::array<std::uint8_t, 128> t{};
    for (unsigned k = 0; k < 128; ++k) {
        const unsigned odd = 2 * k + 1;
        unsigned inv = 1;
        for (unsigned x = 1; x < 256; x += 2)
            if ((odd * x) % 256 == 1) inv = x;
        t[k] = static_cast<std::uint8_t>((256 - inv) % 256);
    }
    return t;
}
constexpr std::array<std::uint8_t, 128> kInv256 = inverse_table();
static_assert(kInv256[0] == 255 && kInv256[1] == 85 && kInv256[2] == 51 && kInv256[3] == 73 &&
              kInv256[4] == 199 && kInv256[5] == 93 && kInv256[6] == 59 && kInv256[7] == 17);

// The 2x2 matrix of 62 divsteps, scaled by 2^62: f' = (u f + v g) / 2^62, g' = (q f + r g) / 2^62.
struct Trans {
    i64 u, v, q, r;
};

i64 divsteps_62_var(i64 eta, u64 f0, u64 g0, Trans& t) {
    u64 u = 1, v = 0, q = 0, r = 1;
    u64 f = f0, g = g0;
    int i = 62;
    for (;;) {
        // The sentinel bit at position i stops the count of zeros there.
        const int zeros = std::countr_zero(g | (~u64{0} << i));
        g >>= zeros;
        u <<= zeros;
        v <<= zeros;
        eta -= zeros;
        i -= zeros;
        if (i == 0) break;
        if (eta < 0) {
            eta = -eta;
            u64 tmp = f;
            f = g;
            g = -tmp;
            tmp = u;
            u = q;
            q = -tmp;
            tmp = v;
            v = r;
            r = -tmp;
        }
        int limit = static_cast<int>(eta) + 1 > i ? i : static_cast<int>(eta) + 1;
        if (limit > 8) limit = 8;
        const u64 m = (~u64{0} >> (64 - limit)) & 255u;
        const u64 w = (g * kInv256[(f >> 1) & 127]) & m;
        g += f * w;
        q += u * w;
        r += v * w;
    }
    t = {static_cast<i64>(u), static_cast<i64>(v), static_cast<i64>(q), static_cast<i64>(r)};
    return eta;
}

// d, e := (t [d, e] + [md, me] p) / 2^62, with md and me chosen to make the division exact and
// to keep d and e within (-2p, p).
void update_de(Signed62& d, Signed62& e, const Trans& t) {
    const i64 sd = d[kN62 - 1] >> 63, se = e[kN62 - 1] >> 63;
    i64 md = (t.u & sd) + (t.v & se);
    i64 me = (t.q & sd) + (t.r & se);
    i128 cd = static_cast<i128>(t.u) * d[0] + static_cast<i128>(t.v) * e[0];
    i128 ce = static_cast<i128>(t.q) * d[0] + static_cast<i128>(t.r) * e[0];
    md -= static_cast<i64>((kModInv62 * static_cast<u64>(cd) + static_cast<u64>(md)) & kM62);
    me -= static_cast<i64>((kModInv62 * static_cast<u64>(ce) + static_cast<u64>(me)) & kM62);
    cd += static_cast<i128>(kP62[0]) * md;
    ce += static_cast<i128>(kP62[0]) * me;
    cd >>= 62;
    ce >>= 62;
    for (int i = 1; i < kN62; ++i) {
        cd += static_cast<i128>(t.u) * d[i] + static_cast<i128>(t.v) * e[i];
        ce += static_cast<i128>(t.q) * d[i] + static_cast<i128>(t.r) * e[i];
        if (kP62[i] != 0) {
            cd += static_cast<i128>(kP62[i]) * md;
            ce += static_cast<i128>(kP62[i]) * me;
        }
        d[i - 1] = static_cast<i64>(static_cast<u64>(cd) & kM62);
        e[i - 1] = static_cast<i64>(static_cast<u64>(ce) & kM62);
        cd >>= 62;
        ce >>= 62;
    }
    d[kN62 - 1] = static_cast<i64>(cd);
    e[kN62 - 1] = static_cast<i64>(ce);
}

// f, g := t [f, g] / 2^62 over their first len limbs (the division is exact).
void update_fg_var(int len, Signed62& f, Signed62& g, const Trans& t) {
    i128 cf = static_cast<i128>(t.u) * f[0] + static_cast<i128>(t.v) * g[0];
    i128 cg = static_cast<i128>(t.q) * f[0] + static_cast<i128>(t.r) * g[0];
    cf >>= 62;
    cg >>= 62;
    for (int i = 1; i < len; ++i) {
        cf += static_cast<i128>(t.u) * f[i] + static_cast<i128>(t.v) * g[i];
        cg += static_cast<i128>(t.q) * f[i] + static_cast<i128>(t.r) * g[i];
        f[i - 1] = static_cast<i64>(static_cast<u64>(cf) & kM62);
        g[i - 1] = static_cast<i64>(static_cast<u64>(cg) & kM62);
        cf >>= 62;
        cg >>= 62;
    }
    f[len - 1] = static_cast<i64>(cf);
    g[len - 1] = static_cast<i64>(cg);
}

// Every limb but the top into [0, 2^62); the top one keeps the sign.
void propagate(Signed62& d) {
    i128 c = 0;
    for (int i = 0; i < kN62 - 1; ++i) {
        c += d[i];
        d[i] = static_cast<i64>(static_cast<u64>(c) & kM62);
        c >>= 62;
    }
    d[kN62 - 1] = static_cast<i64>(c + d[kN62 - 1]);
}

void add_scaled_p(Signed62& d, i64 k) {
    for (int i = 0; i < kN62; ++i) d[i] += kP62[i] * k;
    propagate(d);
}

bool negative(const Signed62& d) { return d[kN62 - 1] < 0; }

// The d of the final step into [0, p): negated when f ended at -1.
void normalize(Signed62& d, bool negate) {
    if (negate)
        for (i64& limb : d) limb = -limb;
    propagate(d);
    while (negative(d)) add_scaled_p(d, 1);
    for (;;) {
        Signed62 less = d;
        add_scaled_p(less, -1);
        if (negative(less)) break;
        d = less;
    }
}

Signed62 to_signed62(const Num3072& x) {
    Signed62 out{};
    for (int k = 0; k < kN62; ++k) {
        const int bit = 62 * k;
        const int limb = bit / 64, shift = bit % 64;
        u64 v = limb < Num3072::kLimbs ? x.limbs[limb] >> shift : 0;
        if (shift > 2 && limb + 1 < Num3072::kLimbs) v |= x.limbs[limb + 1] << (64 - shift);
        out[k] = static_cast<i64>(v & kM62);
    }
    return out;
}

Num3072 from_signed62(const Signed62& d) {
    Num3072 out;
    for (int k = 0; k < kN62; ++k) {
        const u64 v = static_cast<u64>(d[k]);
        const int bit = 62 * k;
        const int limb = bit / 64, shift = bit % 64;
        if (limb < Num3072::kLimbs) out.limbs[limb] |= v << shift;
        if (shift > 2 && limb + 1 < Num3072::kLimbs) out.limbs[limb + 1] |= v >> (64 - shift);
    }
    return out;
}

}  // namespace

Num3072 Num3072::one() noexcept {
    Num3072 n;
    n.limbs[0] = 1;
    return n;
}

Num3072 Num3072::from_bytes(std::span<const std::uint8_t, 384> bytes) noexcept {
    Num3072 n;
    for (int i = 0; i < kLimbs; ++i) {
        u64 v = 0;
        for (int b = 7; b >= 0; --b) v = (v << 8) | bytes[static_cast<std::size_t>(8 * i + b)];
        n.limbs[i] = v;
    }
    return n;
}

std::array<std::uint8_t, 384> Num3072::to_bytes() const noexcept {
    std::array<std::uint8_t, 384> out{};
    for (int i = 0; i < kLimbs; ++i)
        for (int b = 0; b < 8; ++b) out[static_cast<std::size_t>(8 * i + b)] = static_cast<std::uint8_t>(limbs[i] >> (8 * b));
    return out;
}

bool Num3072::is_overflow() const noexcept {
    if (limbs[0] < ~u64{0} - (kMaxPrimeDiff - 1)) return false;
    for (int i = 1; i < kLimbs; ++i)
        if (limbs[i] != ~u64{0}) return false;
    return true;
}

void Num3072::full_reduce() noexcept {
    u64 carry = kMaxPrimeDiff;
    for (int i = 0; i < kLimbs && carry; ++i) {
        const u128 t = static_cast<u128>(limbs[i]) + carry;
        limbs[i] = static_cast<u64>(t);
        carry = static_cast<u64>(t >> 64);
    }
}

void Num3072::multiply(const Num3072& b) noexcept {
    const auto& a = limbs;
    Acc acc;
    Num3072 tmp;
    // Columns 48 + j fold into column j through 2^3072 = 1103717 (mod p).
    for (int j = 0; j < kLimbs - 1; ++j) {
        Acc high;
        for (int i = j + 1; i < kLimbs; ++i) high.add_product(a[i], b.limbs[kLimbs + j - i]);
        acc.add_scaled(high, kMaxPrimeDiff);
        for (int i = 0; i <= j; ++i) acc.add_product(a[i], b.limbs[j - i]);
        tmp.limbs[j] = acc.extract();
    }
    for (int i = 0; i < kLimbs; ++i) acc.add_product(a[i], b.limbs[kLimbs - 1 - i]);
    tmp.limbs[kLimbs - 1] = acc.extract();
    // The carry above limb 47 (at most two words) folds once more.
    const u128 low = static_cast<u128>(acc.c0) * kMaxPrimeDiff;
    const u128 high = static_cast<u128>(acc.c1) * kMaxPrimeDiff + static_cast<u64>(low >> 64);
    u64 add[3] = {static_cast<u64>(low), static_cast<u64>(high), static_cast<u64>(high >> 64)};
    u64 carry = 0;
    for (int j = 0; j < kLimbs; ++j) {
        const u128 t = static_cast<u128>(tmp.limbs[j]) + (j < 3 ? add[j] : 0) + carry;
        tmp.limbs[j] = static_cast<u64>(t);
        carry = static_cast<u64>(t >> 64);
    }
    limbs = tmp.limbs;
    if (is_overflow()) full_reduce();
    if (carry) full_reduce();
}

Num3072 Num3072::get_inverse() const {
    Signed62 d{}, e{}, f = kP62, g = to_signed62(*this);
    e[0] = 1;
    i64 eta = -1;
    int len = kN62;
    for (;;) {
        Trans t;
        eta = divsteps_62_var(eta, static_cast<u64>(f[0]), static_cast<u64>(g[0]), t);
        update_de(d, e, t);
        update_fg_var(len, f, g, t);
        if (g[0] == 0) {
            i64 any = 0;
            for (int j = 1; j < len; ++j) any |= g[j];
            if (any == 0) break;
        }
        const i64 fn = f[len - 1], gn = g[len - 1];
        // Shrink while the top limbs of both only repeat the sign of the limb below.
        if (len >= 2 && (fn == 0 || fn == -1) && (gn == 0 || gn == -1)) {
            f[len - 2] = static_cast<i64>(static_cast<u64>(f[len - 2]) | (static_cast<u64>(fn) << 62));
            g[len - 2] = static_cast<i64>(static_cast<u64>(g[len - 2]) | (static_cast<u64>(gn) << 62));
            --len;
        }
    }
    normalize(d, f[len - 1] < 0);
    return from_signed62(d);
}

void MuHash3072::insert(std::span<const std::uint8_t> element) {
    for (std::uint32_t counter = 0;; ++counter) {
        blake3_hasher hasher;
        blake3_hasher_init(&hasher);
        blake3_hasher_update(&hasher, kElementContext.data(), kElementContext.size());
        std::uint8_t le[4] = {static_cast<std::uint8_t>(counter), static_cast<std::uint8_t>(counter >> 8),
                              static_cast<std::uint8_t>(counter >> 16), static_cast<std::uint8_t>(counter >> 24)};
        blake3_hasher_update(&hasher, le, 4);
        blake3_hasher_update(&hasher, element.data(), element.size());
        std::array<std::uint8_t, 384> out;
        blake3_hasher_finalize(&hasher, out.data(), out.size());
        Num3072 x = Num3072::from_bytes(out);
        if (x.is_overflow()) x.full_reduce();
        bool zero = true;
        for (u64 limb : x.limbs) zero = zero && limb == 0;
        if (zero) continue;
        numerator_.multiply(x);
        return;
    }
}

std::array<std::uint8_t, 384> MuHash3072::normalized_bytes() const {
    Num3072 n = numerator_, d = denominator_;
    if (n.is_overflow()) n.full_reduce();
    if (d.is_overflow()) d.full_reduce();
    n.multiply(d.get_inverse());
    if (n.is_overflow()) n.full_reduce();
    return n.to_bytes();
}

}  // namespace qel::various
