#include "qel_functions/collections/compact.hpp"

#include <cstring>

#include "kit/panic.hpp"
#include "layout_types/array_iterators.hpp"
#include "layout_types/inline_number.hpp"
#include "union_types/type_bytes.hpp"
#include "union_types/type_string.hpp"
#include "various/memory/builders.hpp"

namespace qel::qel_functions::collections {

using namespace layout_types;
namespace mem = various::memory;
using V = Any0Variant;

namespace {

Any0_ compact_integer(__int128 v) {
    if (v >= 0 && v <= 255) return inline_number<std::uint8_t>(79, static_cast<std::uint8_t>(v));
    if (v >= -128 && v < 0) return inline_number<std::int8_t>(9, static_cast<std::int8_t>(v));
    if (v >= 256 && v <= static_cast<__int128>(UINT32_MAX)) return inline_number<std::uint32_t>(13, static_cast<std::uint32_t>(v));
    if (v > static_cast<__int128>(UINT32_MAX) && v <= static_cast<__int128>(UINT64_MAX))
        return inline_number<std::uint64_t>(14, static_cast<std::uint64_t>(v));
    if (v >= INT32_MIN && v < 0) return inline_number<std::int32_t>(10, static_cast<std::int32_t>(v));
    if (v >= INT64_MIN && v < 0) return inline_number<std::int64_t>(11, static_cast<std::int64_t>(v));
    return inline_number<__int128>(12, v);
}

// The elements of an array written again, without filler blocks, in the short form under 256
// payload bytes.
Any0_ rewritten_array(const Array_& a) {
    auto builder = mem::ArrayMut(mem::Shelf::Default);
    ArrayIterator it = a.into_iter();
    while (auto e = it.next()) builder = std::move(builder).append(*e);
    return to_any0(std::move(builder).freeze());
}

}  // namespace

std::optional<Any0_> try_compact(const Any0_& x) {
    switch (x.variant()) {
    case V::Int8: case V::UInt8: case V::Int32: case V::Int64: case V::Int128: case V::UInt32: case V::UInt64:
        return compact_integer(x.to_Int()->to_i128());
    case V::StringMedium:
    case V::StringLong: {
        auto s = x.narrow<String_>();
        if (s->as_str().size() >= 65536 && x.variant() == V::StringLong) return x;
        if (s->as_str().size() >= 256 && x.variant() == V::StringMedium) return x;
        return to_any0(String_::new_(s->as_str()));
    }
    case V::BytesMedium:
    case V::BytesLong: {
        auto b = x.narrow<Bytes_>();
        const std::size_t n = b->data_as_bytes().size();
        if (n >= 65536 && x.variant() == V::BytesLong) return x;
        if (n >= 256 && x.variant() == V::BytesMedium) return x;
        return to_any0(union_types::to_Bytes(b->data_as_bytes()));
    }
    case V::Array1: return to_any0(x.as<Array1_>()->compacted());
    case V::Array2: return rewritten_array(*x.narrow<Array_>());
    case V::Dict2:
    case V::Set2: return std::nullopt;
    default: return x;
    }
}

Any0_ compact(const Any0_& x) {
    if (auto c = try_compact(x)) return *c;
    panic("not yet implemented");
}

}  // namespace qel::qel_functions::collections
