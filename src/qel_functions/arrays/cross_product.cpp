// cross_product: the cross product of two three-element vectors of numbers. Integer products
// stay integers (64-bit, wrapping), so a component is an Int64 when both of its products are
// integers and a Float64 otherwise; each component decides for itself.
#include <fmt/format.h>

#include <cstdint>
#include <cstring>
#include <variant>
#include <vector>

#include "fx/codebase_manager/compiled_method.hpp"
#include "kit/panic.hpp"
#include "layout_types/array_iterators.hpp"
#include "layout_types/text_forms.hpp"
#include "various/memory/builders.hpp"

namespace {

using qel::layout_types::Any0_;
using qel::layout_types::Any0Variant;
using Number = std::variant<std::int64_t, double>;

std::vector<Any0_> elements(const qel::layout_types::Array_& a) {
    std::vector<Any0_> out;
    auto it = a.into_iter();
    while (auto e = it.next()) out.push_back(*e);
    return out;
}

Number number_of(const Any0_& v) {
    if (auto i = v.to_Int()) {
        const __int128 x = i->to_i128();
        if (x < INT64_MIN || x > INT64_MAX) qel::panic_unwrap_err("TryFromIntError(())");
        return static_cast<std::int64_t>(x);
    }
    if (auto f = v.as<qel::layout_types::Float64_>()) {
        double d;
        std::memcpy(&d, f->bytes.data() + 1, 8);
        return d;
    }
    if (auto f = v.as<qel::layout_types::Float32_>()) {
        float d;
        std::memcpy(&d, f->bytes.data() + 1, 4);
        return static_cast<double>(d);
    }
    qel::panic("Cannot use the 'cross_product' QelOp for for Arrrays that don't contain numbers. Found: " +
               qel::layout_types::debug_form(v));
}

double as_double(const Number& n) {
    return std::holds_alternative<std::int64_t>(n) ? static_cast<double>(std::get<std::int64_t>(n)) : std::get<double>(n);
}

Number product(const Number& a, const Number& b) {
    if (std::holds_alternative<std::int64_t>(a) && std::holds_alternative<std::int64_t>(b))
        return static_cast<std::int64_t>(static_cast<std::uint64_t>(std::get<std::int64_t>(a)) *
                                         static_cast<std::uint64_t>(std::get<std::int64_t>(b)));
    return as_double(a) * as_double(b);
}

Number difference(const Number& p, const Number& q) {
    if (std::holds_alternative<std::int64_t>(p) && std::holds_alternative<std::int64_t>(q))
        return static_cast<std::int64_t>(static_cast<std::uint64_t>(std::get<std::int64_t>(p)) -
                                         static_cast<std::uint64_t>(std::get<std::int64_t>(q)));
    return as_double(p) - as_double(q);
}

}  // namespace

QEL_COMPILED_METHOD(cross_product, 662d3ae0bd1435edd3bb, 1bedfcade951df96e6d2, Array_,
                    (Array_, data_flow_arg), (Array_, y)) {
    const std::vector<Any0_> a = elements(data_flow_arg), b = elements(y);
    if (a.size() != 3 || b.size() != 3)
        qel::panic(fmt::format("Cannot use the 'cross_product' QelOp for two Arrays that don't have length 3. "
                               "Lengths: {}, {}",
                               a.size(), b.size()));
    Number x[3], z[3];
    for (int i = 0; i < 3; ++i) x[i] = number_of(a[i]);
    for (int i = 0; i < 3; ++i) z[i] = number_of(b[i]);
    const Number components[3] = {
        difference(product(x[1], z[2]), product(x[2], z[1])),
        difference(product(x[2], z[0]), product(x[0], z[2])),
        difference(product(x[0], z[1]), product(x[1], z[0])),
    };
    namespace mem = qel::various::memory;
    mem::ArrayMut_ out = mem::ArrayMut(mem::Shelf::Default);
    for (const Number& c : components) std::visit([&](auto v) { out = std::move(out).append(v); }, c);
    return std::move(out).freeze();
}
