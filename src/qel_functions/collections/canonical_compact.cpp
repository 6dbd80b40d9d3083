#include "qel_functions/collections/canonical_compact.hpp"

#include <cstring>

#include "fx/codebase_manager/compiled_method.hpp"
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

namespace {

using namespace qel::layout_types;
namespace cc = qel::qel_functions::collections;

template <class L>
L as_layout(const Any0_& v) {
    return *v.as<L>();
}

}  // namespace

// The layouts that are already canonical come back as they are, their members unread.
QEL_COMPILED_METHOD(compact, 0495ad383a5f14a35677, f1b977d4a87878b57419, Any0_, (Any0_, x)) { return cc::canonical_compact(x); }
QEL_COMPILED_METHOD(compact, 0495ad383a5f14a35677, 543ea13f4e6bdc0980ce, Array_, (Array_, v)) {
    return cc::canonical_compact_array(v);
}
QEL_COMPILED_METHOD(compact, 0495ad383a5f14a35677, 27d3198188f380c3d128, Array1_, (Array1_, v)) {
    return as_layout<Array1_>(to_any0(v.compacted()));
}
QEL_COMPILED_METHOD(compact, 0495ad383a5f14a35677, 551b399732977d2a0359, Dict_, (Dict_, d)) { return cc::canonical_compact_dict(d); }
QEL_COMPILED_METHOD(compact, 0495ad383a5f14a35677, 77e61f28e6ae604ef0f3, Dict1_, (Dict1_, d)) { return d; }
QEL_COMPILED_METHOD(compact, 0495ad383a5f14a35677, 82b7c1410f88b97a4bb7, Set_, (Set_, s)) { return cc::canonical_compact_set(s); }
QEL_COMPILED_METHOD(compact, 0495ad383a5f14a35677, 336472b001e70238e978, Set1_, (Set1_, s)) { return s; }
QEL_COMPILED_METHOD(compact, 0495ad383a5f14a35677, 1f459ad0be8ab8be2c62, Int_, (Int_, n)) {
    return *cc::canonical_compact(to_any0(n)).narrow<Int_>();
}
QEL_COMPILED_METHOD(compact, 0495ad383a5f14a35677, f0e61d842b9269e0e86d, Int32_, (Int32_, n)) { return n; }
QEL_COMPILED_METHOD(compact, 0495ad383a5f14a35677, 928362fe6f9f40de7126, Float64_, (Float_, x)) {
    return as_layout<Float64_>(cc::canonical_compact(to_any0(x)));
}
QEL_COMPILED_METHOD(compact, 0495ad383a5f14a35677, 60bee1a1328f8e6889e4, Float64_, (Float64_, x)) { return x; }
QEL_COMPILED_METHOD(compact, 0495ad383a5f14a35677, 1adedad8cefa96389a24, String_, (String_, s)) {
    return *cc::canonical_compact(to_any0(s)).narrow<String_>();
}
QEL_COMPILED_METHOD(compact, 0495ad383a5f14a35677, 9e32286339dec92b4fbe, StringShort_, (StringShort_, s)) { return s; }
QEL_COMPILED_METHOD(compact, 0495ad383a5f14a35677, b240f22dda9bd20b14ac, Bytes_, (Bytes_, b)) {
    return *cc::canonical_compact(to_any0(b)).narrow<Bytes_>();
}
QEL_COMPILED_METHOD(compact, 0495ad383a5f14a35677, 9f0c595f504a500b9979, BytesShort_, (BytesShort_, b)) { return b; }
