// Value construction and small helpers shared by the JSON readers.
#include "qel_functions/json/json_common.hpp"

#include <emmintrin.h>
#include <locale.h>

#include <cerrno>
#include <cstdlib>
#include <limits>

#include "layout_types/inline_number.hpp"
#include "layout_types/layout_handles_generated.hpp"
#include "qel_functions/json/json_reading.hpp"
#include "qel_functions/nuv/parser.hpp"
#include "various/memory/builders.hpp"

namespace qel::qel_functions::json {

using namespace layout_types;
namespace mem = various::memory;

void scan_json_hazards(std::string_view s, std::vector<std::uint64_t>& out) {
    out.reserve(64);
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    const std::size_t n = s.size();
    std::size_t i = 0;
    const __m128i dq = _mm_set1_epi8('"'), bs = _mm_set1_epi8('\\');
    // Bytes below 0x20: subtracting with unsigned saturation leaves zero exactly for them.
    const __m128i below = _mm_set1_epi8(0x1F);
    const auto hits = [&](std::size_t at) {
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at));
        const __m128i ctl = _mm_cmpeq_epi8(_mm_subs_epu8(b, below), _mm_setzero_si128());
        return _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(b, dq), _mm_cmpeq_epi8(b, bs)), ctl);
    };
    const auto record = [&](std::size_t at, unsigned mask) {
        while (mask != 0) {
            out.push_back(at + static_cast<unsigned>(__builtin_ctz(mask)));
            mask &= mask - 1;
        }
    };
    if (n >= 1024) {
        // Four vectors combined per 64-byte block; only blocks with a hit are looked at closely.
        for (; i + 64 <= n; i += 64) {
            const __m128i h0 = hits(i), h1 = hits(i + 16), h2 = hits(i + 32), h3 = hits(i + 48);
            const __m128i any = _mm_or_si128(_mm_or_si128(h0, h1), _mm_or_si128(h2, h3));
            if (_mm_movemask_epi8(any) == 0) continue;
            record(i, static_cast<unsigned>(_mm_movemask_epi8(h0)));
            record(i + 16, static_cast<unsigned>(_mm_movemask_epi8(h1)));
            record(i + 32, static_cast<unsigned>(_mm_movemask_epi8(h2)));
            record(i + 48, static_cast<unsigned>(_mm_movemask_epi8(h3)));
        }
    }
    for (; i + 16 <= n; i += 16) record(i, static_cast<unsigned>(_mm_movemask_epi8(hits(i))));
    for (; i < n; ++i)
        if (p[i] < 0x20 || p[i] == '"' || p[i] == '\\') out.push_back(i);
}

namespace detail {

Any0_ nil_value() { return Any0_::from(Nil_{{7}}); }
Any0_ bool_value(bool b) { return Any0_::from(Bool_::from_native(b)); }
Any0_ int64_value(std::int64_t v) { return inline_number<std::int64_t>(11, v); }
Any0_ float64_value(double v) { return inline_number<double>(16, v); }
Any0_ string_value(std::string_view text) { return nuv::Parser::materialize_string(text); }

Any0_ build_array(const std::vector<Any0_>& elements) {
    mem::ArrayMut_ b = mem::ArrayMut(mem::Shelf::Default);
    for (const Any0_& e : elements) b = std::move(b).append(e);
    return to_any0(std::move(b).freeze());
}

Any0_ build_dict(const std::vector<std::pair<Any0_, Any0_>>& members) {
    mem::DictMut_ b = mem::DictMut(mem::Shelf::Default);
    for (const auto& [k, v] : members) b = std::move(b).insert(k, v);
    return to_any0(std::move(b).freeze());
}

int hex_digit(unsigned char c) noexcept {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool is_json_space(unsigned char c) noexcept { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

double decimal_to_double(std::string_view text) {
    // strtod_l in the C locale rounds correctly and gives ±HUGE_VAL or 0 out of range.
    static const locale_t c_locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    const std::string copy(text);
    return strtod_l(copy.c_str(), nullptr, c_locale);
}

bool parse_i64(std::string_view text, std::int64_t& out) noexcept {
    bool negative = false;
    std::size_t i = 0;
    if (!text.empty() && text[0] == '-') {
        negative = true;
        i = 1;
    }
    unsigned __int128 magnitude = 0;
    for (; i < text.size(); ++i) {
        magnitude = magnitude * 10 + static_cast<unsigned>(text[i] - '0');
        if (magnitude > (static_cast<unsigned __int128>(1) << 63)) return false;
    }
    if (negative) {
        out = static_cast<std::int64_t>(-static_cast<__int128>(magnitude));
        return true;
    }
    if (magnitude > static_cast<unsigned __int128>(std::numeric_limits<std::int64_t>::max())) return false;
    out = static_cast<std::int64_t>(magnitude);
    return true;
}

}  // namespace detail
}  // namespace qel::qel_functions::json
