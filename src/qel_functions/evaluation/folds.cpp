// reduce, scan, window_reduce, iterate and unpack: a function argument driven repeatedly (or, for
// unpack, once with an array's elements spread over its arguments).
#include <string>
#include <vector>

#include <fmt/format.h>

#include "fx/codebase_manager/compiled_method.hpp"
#include "kit/panic.hpp"
#include "layout_types/array_iterators.hpp"
#include "qel_functions/evaluation/higher_order.hpp"
#include "qel_functions/operation_arguments.hpp"
#include "qel_functions/sequences/sliding.hpp"

namespace qel::qel_functions::evaluation {

using layout_types::Any0_;
using layout_types::Array_;
using layout_types::QelOp_;

namespace {

Any0_ step(const QelOp_& f, const Any0_& accumulator, const Any0_& x, std::string_view message) {
    const Any0_ args[2] = {accumulator, x};
    return call_or_panic(f, args, message);
}

// The fold of a window: from `initial` when given, else from the window's first element.
std::optional<Any0_> fold_window(const Array_& window, const QelOp_& f, const std::optional<Any0_>& initial) {
    auto it = window.into_iter();
    std::optional<Any0_> accumulator = initial;
    if (!accumulator) {
        accumulator = it.next();
        if (!accumulator) return std::nullopt;
    }
    while (auto x = it.next()) accumulator = step(f, *accumulator, *x, "Error calling binary function in window_reduce");
    return accumulator;
}

}  // namespace

Any0_ reduce(const Array_& a, const QelOp_& f, const Any0_& initial) {
    Any0_ accumulator = initial;
    auto it = a.into_iter();
    while (auto x = it.next()) accumulator = step(f, accumulator, *x, "Error calling binary function in reduce");
    return accumulator;
}

Array_ scan(const Array_& a, const QelOp_& f, const Any0_& initial) {
    std::vector<Any0_> steps;
    Any0_ accumulator = initial;
    auto it = a.into_iter();
    while (auto x = it.next()) {
        accumulator = step(f, accumulator, *x, "Error calling binary function in scan");
        steps.push_back(accumulator);
    }
    return array_of(steps);
}

Array_ window_reduce(const Array_& a, const QelOp_& f, std::int64_t window, std::int64_t step_size,
                     const std::optional<Any0_>& initial) {
    const Array_ windows = sequences::sliding(a, window, step_size);
    std::vector<Any0_> results;
    auto it = windows.into_iter();
    while (auto w = it.next()) {
        auto folded = fold_window(*w->narrow<Array_>(), f, initial);
        if (folded) results.push_back(*folded);
    }
    return array_of(results);
}

Array_ iterate(const Any0_& x, const QelOp_& f, std::int64_t n) {
    if (n < 0) panic("The argument 'n' in 'iterate' must be a non-negative integer");
    std::vector<Any0_> values{x};
    for (std::int64_t i = 0; i < n; ++i)
        values.push_back(call_or_panic(f, std::span<const Any0_>(&values.back(), 1),
                                       "Error applying the function to the dataflow arg in 'iterate' QelOp"));
    return array_of(values);
}

Any0_ unpack(const Array_& a, const QelOp_& f) {
    std::vector<Any0_> args;
    auto it = a.into_iter();
    while (auto x = it.next()) {
        if (args.size() == 6) panic("Cannot use unpack with an array of length > 6");
        args.push_back(*x);
    }
    if (args.empty()) panic("Cannot use unpack with an empty array");
    const std::string message = fmt::format("Error calling function with {} argument{} in unpack", args.size(),
                                            args.size() == 1 ? "" : "s");
    return call_or_panic(f, args, message);
}

}  // namespace qel::qel_functions::evaluation

namespace {
namespace ev = qel::qel_functions::evaluation;
using qel::qel_functions::signed_64;
}  // namespace

QEL_COMPILED_METHOD(reduce, 5c16d23d11b5f14d82ef, bb5d399271848f5106f7, Any0_, (Array_, data_flow_arg), (QelOp_, f_binary),
                    (Any0_, initial_val)) {
    return ev::reduce(data_flow_arg, f_binary, initial_val);
}
QEL_COMPILED_METHOD(scan, c0e5493a44eca51227d5, 09ff160818f537799177, Array_, (Array_, data_flow_arg), (QelOp_, f_binary),
                    (Any0_, initial_val)) {
    return ev::scan(data_flow_arg, f_binary, initial_val);
}
QEL_COMPILED_METHOD(window_reduce, 8d41ee58246be0b9bc8f, 8b16c5c87eeeef6e4947, Array_, (Array_, data_flow_arg),
                    (QelOp_, reducer), (Int_, window_size)) {
    return ev::window_reduce(data_flow_arg, reducer, signed_64(window_size), 1, std::nullopt);
}
QEL_COMPILED_METHOD(window_reduce, 8d41ee58246be0b9bc8f, ce5ef8b93e245e2135da, Array_, (Array_, data_flow_arg),
                    (QelOp_, reducer), (Int_, window_size), (Int_, step_size), (Any0_, initial)) {
    return ev::window_reduce(data_flow_arg, reducer, signed_64(window_size), signed_64(step_size), initial);
}
QEL_COMPILED_METHOD(iterate, 9f2b89c8aa0174fa11f5, f1c7106664c07ce040c5, Array_, (Any0_, data_flow_arg), (QelOp_, f),
                    (Int_, n)) {
    return ev::iterate(data_flow_arg, f, signed_64(n));
}
QEL_COMPILED_METHOD(unpack, 0affa79402b8327e222a, 874aba361df9a2a118a4, Any0_, (Array_, data_flow_arg), (QelOp_, f)) {
    return ev::unpack(data_flow_arg, f);
}
QEL_COMPILED_METHOD(unpack, 0affa79402b8327e222a, 54e15966f93ef8b4b9b8, Any0_, (Dict_, data_flow_arg), (QelOp_, f)) {
    (void)data_flow_arg;
    (void)f;
    qel::panic("not yet implemented: Implement unpack for dicts");
}
