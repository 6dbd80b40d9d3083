#include "various/lookup_key_equal.hpp"

#include <cmath>
#include <cstring>

#include "kit/panic.hpp"
#include "various/pending_services.hpp"

namespace qel::various {

using namespace layout_types;

namespace {

using V = Any0Variant;

bool same_bytes(const Any0_& a, const Any0_& b) {
    ValueBytes x = a.to_bytes(), y = b.to_bytes();
    return x.size() == y.size() && std::memcmp(x.data(), y.data(), x.size()) == 0;
}

bool truth(const Any0_& b) {
    std::uint8_t v = b.handle[1];
    if (v > 1) panic("Invalid encoding for Bool instance encountered in to_native()");
    return v == 1;
}

Any0_ bool_as_int32(bool t) {
    const std::uint8_t bytes[5] = {static_cast<std::uint8_t>(HeaderCode::Int32), t ? std::uint8_t(1) : std::uint8_t(0), 0, 0, 0};
    return qel_value_from_pointer_no_copy(bytes);
}

bool is_integer(V v) noexcept {
    switch (v) {
    case V::Int8: case V::Int32: case V::Int64: case V::Int128: case V::UInt8: case V::UInt32: case V::UInt64:
        return true;
    default:
        return false;
    }
}

// The mathematical value of an integer layout; the encoding sits inline in the handle.
__int128 integer_value(const Any0_& a) noexcept {
    const std::uint8_t* b = a.handle.data() + 1;
    switch (a.variant()) {
    case V::Int8: return static_cast<std::int8_t>(b[0]);
    case V::UInt8: return b[0];
    case V::Int32: return static_cast<std::int32_t>(read_le_u32(b));
    case V::UInt32: return read_le_u32(b);
    case V::Int64: return static_cast<std::int64_t>(read_le_u64(b));
    case V::UInt64: return read_le_u64(b);
    case V::Int128: {
        __int128 x;
        std::memcpy(&x, b, 16);
        return x;
    }
    default: return 0;
    }
}

double float64_value(const Any0_& a) noexcept {
    double d;
    std::memcpy(&d, a.handle.data() + 1, 8);
    return d;
}

double as_double(const Any0_& a) noexcept {
    return a.variant() == V::Float64 ? float64_value(a) : static_cast<double>(integer_value(a));
}

// The text of a string or the bytes of a byte string: the bytes after the length field.
ValueBytes payload_after_length(const Any0_& a) {
    ValueBytes b = a.to_bytes();
    std::size_t skip = 0;
    switch (b[0]) {
    case 17: case 20: skip = 2; break;
    case 18: case 21: skip = 3; break;
    default: skip = 9; break;  // 19, 22
    }
    return b.subspan(skip);
}

bool same_payload(const Any0_& a, const Any0_& b) {
    ValueBytes x = payload_after_length(a), y = payload_after_length(b);
    return x.size() == y.size() && std::memcmp(x.data(), y.data(), x.size()) == 0;
}

const std::uint8_t* ref_address(const GraphRef_& r) noexcept { return r.ptr(); }

}  // namespace

std::optional<Any0_> resolve_graph_ref(const GraphRef_& ref) {
    const std::uint8_t* p = ref_address(ref);
    auto graph = load_graph(std::span<const std::uint8_t, 32>(p + 1, 32));
    if (!graph) return std::nullopt;
    return semantic_view(*graph, read_le_u64(p + 33));
}

bool compare_graph_refs(const GraphRef_& a, const GraphRef_& b) {
    const std::uint8_t* x = ref_address(a);
    const std::uint8_t* y = ref_address(b);
    if (x == y || std::memcmp(x, y, 41) == 0) return true;
    auto va = resolve_graph_ref(a);
    auto vb = resolve_graph_ref(b);
    if (!va || !vb) return false;
    // A view that is itself a reference (a local entity) has no value to compare.
    if (va->variant() == V::GraphRef || vb->variant() == V::GraphRef) return false;
    return lookup_key_equal(*va, *vb);
}

bool compare_graph_to_value(const GraphRef_& ref, const Any0_& other) {
    auto v = resolve_graph_ref(ref);
    if (!v || v->variant() == V::GraphRef) return false;
    return lookup_key_equal(*v, other);
}

bool lookup_key_equal(const Any0_& a, const Any0_& b) {
    const V va = a.variant(), vb = b.variant();
    if (va == V::Bool && vb == V::Bool) return truth(a) == truth(b);
    if (va == V::Bool) return lookup_key_equal(bool_as_int32(truth(a)), b);
    if (vb == V::Bool) return lookup_key_equal(a, bool_as_int32(truth(b)));

    const bool na = is_integer(va) || va == V::Float64, nb = is_integer(vb) || vb == V::Float64;
    if (na && nb) {
        if (va == V::Float64 || vb == V::Float64) {
            double x = as_double(a), y = as_double(b);
            return std::fabs(x - y) < 1e-10;  // false for NaN
        }
        return integer_value(a) == integer_value(b);
    }

    const Any1Variant ka = kKindOfVariant[a.variant_number], kb = kKindOfVariant[b.variant_number];
    if ((ka == Any1Variant::String && kb == Any1Variant::String) || (ka == Any1Variant::Bytes && kb == Any1Variant::Bytes))
        return same_payload(a, b);

    if (va == V::GraphRef && vb == V::GraphRef) return compare_graph_refs(*a.as<GraphRef_>(), *b.as<GraphRef_>());
    if (va == V::GraphRef) return compare_graph_to_value(*a.as<GraphRef_>(), b);
    if (vb == V::GraphRef) return compare_graph_to_value(*b.as<GraphRef_>(), a);

    return same_bytes(a, b);
}

}  // namespace qel::various
