#include "qel_functions/sequences/positional_cuts.hpp"

#include "layout_types/array_iterators.hpp"
#include "qel_functions/bytes/slice_bytes.hpp"
#include "qel_functions/operation_arguments.hpp"
#include "qel_functions/slice_positions.hpp"
#include "qel_functions/strings/slice_string.hpp"
#include "various/memory/builders.hpp"

namespace qel::qel_functions::sequences {

using namespace layout_types;
namespace mem = various::memory;

Array_ cut(const Array_& a, std::int64_t start, std::int64_t end) {
    const auto count = static_cast<std::int64_t>(a.length());
    const auto [from, to] = normalise_slice_range(count, start, end);
    auto builder = mem::ArrayMut(mem::Shelf::Default);
    ArrayIterator it = a.into_iter();
    for (std::int64_t i = 0; i < to; ++i) {
        auto x = it.next();
        if (!x) break;
        if (i >= from) builder = std::move(builder).append(*x);
    }
    return std::move(builder).freeze();
}

Bytes_ cut(const Bytes_& b, std::int64_t start, std::int64_t end) {
    return bytes_short_or_long(bytes::slice_bytes(b.data_as_bytes(), start, end));
}

String_ cut(const String_& s, std::int64_t start, std::int64_t end) {
    return String_::new_(strings::slice_string(s.as_str(), start, end));
}

}  // namespace qel::qel_functions::sequences
