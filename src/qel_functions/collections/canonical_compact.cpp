#include "qel_functions/collections/canonical_compact.hpp"

#include <cstring>

#include "layout_types/array_iterators.hpp"
#include "layout_types/inline_number.hpp"
#include "layout_types/container_walkers.hpp"
#include "union_types/type_bytes.hpp"
#include "union_types/type_int.hpp"
#include "union_types/type_string.hpp"
#include "various/memory/builders.hpp"

namespace qel::qel_functions::collections {

using namespace layout_types;
namespace mem = various::memory;
using V = Any0Variant;

namespace {

// The narrowest of Int32, Int64 and Int128 that holds the value.
Any0_ canonical_integer(const Int_& n) {
    const __int128 v = n.to_i128();
    // An unsigned 64-bit value of 2^63 or more reads back as itself only as an Int128.
    if (v >= INT32_MIN && v <= INT32_MAX) return inline_number<std::int32_t>(10, static_cast<std::int32_t>(v));
    if (v >= INT64_MIN && v <= INT64_MAX) return inline_number<std::int64_t>(11, static_cast<std::int64_t>(v));
    return inline_number<__int128>(12, v);
}

}  // namespace

Array_ canonical_compact_array(const Array_& v) {
    auto builder = mem::ArrayMut(mem::Shelf::Default);
    ArrayIterator it = v.into_iter();
    while (auto e = it.next()) builder = std::move(builder).append(canonical_compact(*e));
    return std::move(builder).freeze();
}

Dict_ canonical_compact_dict(const Dict_& d) {
    auto builder = mem::DictMut(mem::Shelf::Default);
    IteratorItemsDict1 it = dict_items(d);
    while (auto kv = it.next()) builder = std::move(builder).insert(canonical_compact(kv->first), canonical_compact(kv->second));
    return std::move(builder).freeze();
}

Set_ canonical_compact_set(const Set_& s) {
    auto builder = mem::SetMut(mem::Shelf::Default);
    IteratorArray1 it = set_elements(s);
    while (auto e = it.next()) builder = std::move(builder).insert(canonical_compact(*e));
    return std::move(builder).freeze();
}

Any0_ canonical_compact(const Any0_& x) {
    switch (x.variant()) {
    case V::Array1: return to_any0(x.as<Array1_>()->compacted());
    case V::Array2:
    case V::Array3:
    case V::Array4:
    case V::Array5: return to_any0(canonical_compact_array(*x.narrow<Array_>()));
    case V::Int32: return x;
    case V::Int8:
    case V::Int64:
    case V::Int128:
    case V::UInt8:
    case V::UInt32:
    case V::UInt64: return canonical_integer(*x.narrow<Int_>());
    case V::Float32: {
        float f;
        std::memcpy(&f, x.handle.data() + 1, sizeof f);
        return inline_number<double>(16, static_cast<double>(f));
    }
    case V::StringMedium:
    case V::StringLong: return to_any0(String_::new_(x.narrow<String_>()->as_str()));
    case V::BytesMedium:
    case V::BytesLong: {
        auto encoded = union_types::encode_bytes_short_or_long(x.narrow<Bytes_>()->data_as_bytes());
        return qel_value_from_pointer_no_copy(copy_to_shelf(encoded));
    }
    case V::Dict2:
    case V::Dict3: return to_any0(canonical_compact_dict(*x.narrow<Dict_>()));
    case V::Set2: return to_any0(canonical_compact_set(*x.narrow<Set_>()));
    default: return x;
    }
}

Array5_ to_array5(const Array_& v) {
    if (v.which() == ArrayMember::Array5) return *to_any0(v).as<Array5_>();
    return Array5_::from_iterator(v.into_iter());
}

}  // namespace qel::qel_functions::collections
