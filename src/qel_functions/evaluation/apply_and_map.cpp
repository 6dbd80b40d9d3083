// apply, map, map_values and map_adjacent: a function argument called on values. Besides one op,
// `apply` and `map` take an array of ops (one result per op), a dict of ops (one result per key)
// and a set (a membership test).
//
// Every result is gathered before its container is written: each call writes its own values at
// the shelf's frontier, where a container under construction would lie.
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "fx/codebase_manager/compiled_method.hpp"
#include "fx/codebase_manager/map_op.hpp"
#include "kit/panic.hpp"
#include "layout_types/array_iterators.hpp"
#include "layout_types/container_walkers.hpp"
#include "qel_functions/evaluation/higher_order.hpp"
#include "union_types/qelop_calls.hpp"
#include "various/equality.hpp"
#include "various/memory/builders.hpp"

namespace qel::qel_functions::evaluation {

using layout_types::Any0_;
using layout_types::Array_;
using layout_types::Dict_;
using layout_types::QelOp_;
using layout_types::Set_;
namespace mem = various::memory;

Any0_ call_or_panic(const QelOp_& f, std::span<const Any0_> args, std::string_view message) {
    auto result = union_types::call_qelop(f, args);
    if (!result) panic(fmt::format("{}: {}", message, result.error()));
    return *result;
}

Array_ array_of(const std::vector<Any0_>& values) {
    mem::ArrayMut_ b = mem::ArrayMut(mem::Shelf::Default);
    for (const Any0_& v : values) b = std::move(b).append(v);
    return std::move(b).freeze();
}

namespace {

Set_ set_of(const std::vector<Any0_>& values) {
    mem::SetMut_ b = mem::SetMut(mem::Shelf::Default);
    for (const Any0_& v : values) b = std::move(b).insert(v);
    return std::move(b).freeze();
}

Any0_ call1(const QelOp_& f, const Any0_& x, std::string_view op_name) {
    const std::string message = fmt::format("Error applying the function to the dataflow arg in '{}' QelOp", op_name);
    return call_or_panic(f, std::span<const Any0_>(&x, 1), message);
}

bool member_of(const Set_& set, const Any0_& x) {
    auto it = layout_types::set_elements(set);
    while (auto m = it.next())
        if (various::semantic_equal(*m, x)) return true;
    return false;
}

Array_ apply_each(const Any0_& x, const Array_& fs, std::string_view op_name) {
    std::vector<Any0_> results;
    auto it = fs.into_iter();
    while (auto f = it.next()) {
        auto op = f->narrow<QelOp_>();
        if (!op) panic(fmt::format("The argument 'fs' to '{}' must be an Array of QelOps", op_name));
        results.push_back(call1(*op, x, op_name));
    }
    return array_of(results);
}

Dict_ apply_by_key(const Any0_& x, const Dict_& d, std::string_view op_name) {
    std::vector<std::pair<Any0_, Any0_>> results;
    auto it = layout_types::dict_items(d);
    while (auto entry = it.next()) {
        auto op = entry->second.narrow<QelOp_>();
        if (!op) panic(fmt::format("The values in the Dict passed to '{}' must be QelOps", op_name));
        results.emplace_back(entry->first, call1(*op, x, op_name));
    }
    mem::DictMut_ b = mem::DictMut(mem::Shelf::Default);
    for (const auto& [k, v] : results) b = std::move(b).insert(k, v);
    return std::move(b).freeze();
}

template <class Each>
std::vector<Any0_> each_element(const Array_& a, Each&& each) {
    std::vector<Any0_> out;
    auto it = a.into_iter();
    while (auto x = it.next()) out.push_back(each(*x));
    return out;
}

template <class Each>
std::vector<Any0_> each_member(const Set_& s, Each&& each) {
    std::vector<Any0_> out;
    auto it = layout_types::set_elements(s);
    while (auto x = it.next()) out.push_back(each(*x));
    return out;
}

}  // namespace

Any0_ apply(const Any0_& x, const QelOp_& f) { return call1(f, x, "apply"); }

Array_ map(const Array_& a, const QelOp_& f) { return fx::codebase_manager::map_qelop_call1(a, f); }

Dict_ map_values(const Dict_& d, const QelOp_& f) {
    std::vector<std::pair<Any0_, Any0_>> results;
    auto it = layout_types::dict_items(d);
    while (auto entry = it.next()) results.emplace_back(entry->first, call1(f, entry->second, "map_values"));
    mem::DictMut_ b = mem::DictMut(mem::Shelf::Default);
    for (const auto& [k, v] : results) b = std::move(b).insert(k, v);
    return std::move(b).freeze();
}

Array_ map_adjacent(const Array_& a, const QelOp_& f) {
    std::vector<Any0_> results;
    auto it = a.into_iter();
    auto previous = it.next();
    while (previous) {
        auto next = it.next();
        if (!next) break;
        const Any0_ pair[2] = {*previous, *next};
        results.push_back(call_or_panic(f, pair, "Error applying the function to adjacent elements in 'map_adjacent' QelOp"));
        previous = next;
    }
    return array_of(results);
}

}  // namespace qel::qel_functions::evaluation

namespace {
namespace ev = qel::qel_functions::evaluation;
using qel::layout_types::Any0_;
using qel::layout_types::to_any0;
}  // namespace

QEL_COMPILED_METHOD(apply, 169a1f41b8b3fae91159, 926a9a5d554cfc927eeb, Any0_, (Any0_, data_flow_arg), (QelOp_, f)) {
    return ev::apply(data_flow_arg, f);
}
QEL_COMPILED_METHOD(apply, 169a1f41b8b3fae91159, 9d6b261f9dbcc9eb0fdf, Array_, (Any0_, data_flow_arg), (Array_, fs)) {
    return ev::apply_each(data_flow_arg, fs, "apply");
}
QEL_COMPILED_METHOD(apply, 169a1f41b8b3fae91159, 8a3c52b0d217a1066d50, Dict_, (Any0_, data_flow_arg), (Dict_, d)) {
    return ev::apply_by_key(data_flow_arg, d, "apply");
}
QEL_COMPILED_METHOD(apply, 169a1f41b8b3fae91159, bfb0a6896e32131fdc7f, Bool_, (Any0_, data_flow_arg), (Set_, f)) {
    return qel::layout_types::Bool_::from_native(ev::member_of(f, data_flow_arg));
}

QEL_COMPILED_METHOD(map, dc5570c402a9c35a6491, f930c6e1f19f06a3a0dc, Array_, (Array_, data_flow_arg), (QelOp_, f)) {
    return ev::map(data_flow_arg, f);
}
QEL_COMPILED_METHOD(map, dc5570c402a9c35a6491, 082afe8a88d52528bb6d, Array_, (Array_, data_flow_arg), (Array_, fs)) {
    return ev::array_of(ev::each_element(data_flow_arg, [&](const Any0_& x) { return to_any0(ev::apply_each(x, fs, "map")); }));
}
QEL_COMPILED_METHOD(map, dc5570c402a9c35a6491, b807a54cb7a9cc9819b9, Array_, (Array_, data_flow_arg), (Dict_, f)) {
    return ev::array_of(ev::each_element(data_flow_arg, [&](const Any0_& x) { return to_any0(ev::apply_by_key(x, f, "map")); }));
}
QEL_COMPILED_METHOD(map, dc5570c402a9c35a6491, 1e5ff910780ab3818186, Set_, (Set_, data_flow_arg), (Dict_, f)) {
    return ev::set_of(ev::each_member(data_flow_arg, [&](const Any0_& x) { return to_any0(ev::apply_by_key(x, f, "map")); }));
}
QEL_COMPILED_METHOD(map, dc5570c402a9c35a6491, e0f424a42e6b94f994e7, Array_, (Array_, data_flow_arg), (Set_, f)) {
    return ev::array_of(ev::each_element(
        data_flow_arg, [&](const Any0_& x) { return Any0_::from(qel::layout_types::Bool_::from_native(ev::member_of(f, x))); }));
}
QEL_COMPILED_METHOD(map, dc5570c402a9c35a6491, e833e1354055fddf9d6a, Set_, (Set_, data_flow_arg), (QelOp_, f)) {
    return ev::set_of(ev::each_member(data_flow_arg, [&](const Any0_& x) { return ev::call1(f, x, "map"); }));
}
QEL_COMPILED_METHOD(map, dc5570c402a9c35a6491, 6b289b1feff211fc31ae, Stream_, (Stream_, data_flow_arg), (QelOp_, f)) {
    (void)data_flow_arg;
    (void)f;
    qel::panic("not yet implemented");
}
QEL_COMPILED_METHOD(map_values, 6e055d0cf932425f471e, 95fb936cd3b12b9ab9d4, Dict_, (Dict_, d), (QelOp_, f)) {
    return ev::map_values(d, f);
}
QEL_COMPILED_METHOD(map_adjacent, 4ba129be36e73350a3c8, b2e325edf719ce0679b4, Array_, (Array_, data_flow_arg), (QelOp_, f)) {
    return ev::map_adjacent(data_flow_arg, f);
}
