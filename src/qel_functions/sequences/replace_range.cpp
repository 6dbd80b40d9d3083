// replace_range: the units before `start`, then the whole replacement, then the units from
// `end` on. Arrays count elements, byte strings bytes and texts grapheme clusters, so a letter
// with its combining marks or an emoji with its modifier is replaced as a whole.
#include "qel_functions/sequences/replace_range.hpp"

#include <string>
#include <vector>

#include "fx/codebase_manager/compiled_method.hpp"
#include "layout_types/array_iterators.hpp"
#include "qel_functions/operation_arguments.hpp"
#include "various/graphemes.hpp"
#include "various/memory/builders.hpp"

namespace qel::qel_functions::sequences {

using namespace layout_types;
namespace mem = various::memory;

std::pair<std::uint64_t, std::uint64_t> range_bounds(std::int64_t start, std::int64_t end, std::uint64_t length) {
    // In 128 bits, so adding the length to a negative bound cannot overflow.
    const __int128 len = length;
    __int128 s = start < 0 ? start + len : start;
    __int128 e = end < 0 ? end + len : end;
    s = s < 0 ? 0 : s > len ? len : s;
    if (e < 0) e = s;
    else {
        if (e > len) e = len;
        if (e < s) e = s;
    }
    return {static_cast<std::uint64_t>(s), static_cast<std::uint64_t>(e)};
}

Array_ replace_range(const Array_& a, std::int64_t start, std::int64_t end, const Array_& replacement) {
    const auto [s, e] = range_bounds(start, end, a.length());
    auto builder = mem::ArrayMut(mem::Shelf::Default);
    ArrayIterator it = a.into_iter();
    std::uint64_t i = 0;
    for (; i < s; ++i)
        if (auto x = it.next()) builder = std::move(builder).append(*x);
    ArrayIterator r = replacement.into_iter();
    while (auto x = r.next()) builder = std::move(builder).append(*x);
    for (; i < e; ++i) it.next();
    while (auto x = it.next()) builder = std::move(builder).append(*x);
    return std::move(builder).freeze();
}

String_ replace_range(const String_& s, std::int64_t start, std::int64_t end, const String_& replacement) {
    const std::string_view text = s.as_str();
    const std::vector<std::size_t> bounds = various::grapheme_boundaries(text);
    const auto [from, to] = range_bounds(start, end, bounds.size() - 1);
    std::string out(text.substr(0, bounds[from]));
    out += replacement.as_str();
    out += text.substr(bounds[to]);
    return String_::new_(out);
}

Bytes_ replace_range(const Bytes_& b, std::int64_t start, std::int64_t end, const Bytes_& replacement) {
    const ValueBytes data = b.data_as_bytes(), with = replacement.data_as_bytes();
    const auto [from, to] = range_bounds(start, end, data.size());
    std::vector<std::uint8_t> out(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(from));
    out.insert(out.end(), with.begin(), with.end());
    out.insert(out.end(), data.begin() + static_cast<std::ptrdiff_t>(to), data.end());
    return bytes_short_or_long(out);
}

}  // namespace qel::qel_functions::sequences

namespace seq = qel::qel_functions::sequences;
using qel::qel_functions::signed_64;

QEL_COMPILED_METHOD(replace_range, 7925922da6664f31ca68, 0dcc0dd81eeb6f2c564b, Array_, (Array_, data_flow_arg), (Int_, start),
                    (Int_, end), (Array_, replacement)) {
    return seq::replace_range(data_flow_arg, signed_64(start), signed_64(end), replacement);
}
QEL_COMPILED_METHOD(replace_range, 7925922da6664f31ca68, 5739414627cf352de937, String_, (String_, data_flow_arg), (Int_, start),
                    (Int_, end), (String_, replacement)) {
    return seq::replace_range(data_flow_arg, signed_64(start), signed_64(end), replacement);
}
QEL_COMPILED_METHOD(replace_range, 7925922da6664f31ca68, 477cd37c6abe58ab5478, Bytes_, (Bytes_, data_flow_arg), (Int_, start),
                    (Int_, end), (Bytes_, replacement)) {
    return seq::replace_range(data_flow_arg, signed_64(start), signed_64(end), replacement);
}
