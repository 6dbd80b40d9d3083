#pragma once
// The registration of a compiled method, written once in its operation's file (at file scope):
//
//     QEL_COMPILED_METHOD(cross_product, 662d3ae0bd1435edd3bb, 1bedfcade951df96e6d2, Array_,
//                         (Array_, data_flow_arg), (Array_, y)) {
//         ...  // the body; the parameters arrive by const reference
//     }
//
// The arguments: the operation's readable name, its function hash and the method's hash (20
// lowercase hex digits each, the first ten bytes of their snapshot UIDs), the result kind and
// one (kind, name) pair per parameter. Kinds are `Any0_`, a union such as `String_`, or one
// layout such as `Float64_`. The build collects these registrations (no central table): it looks
// the method's signature code up by its shape and emits the rows, the pointer table and the
// function specification; the static assertion below ties the entry point to its code's type.
#include <type_traits>

#include "fx/codebase_manager/method_codes_generated.hpp"
#include "fx/codebase_manager/method_signatures_generated.hpp"
#include "layout_types/any0.hpp"

#define QEL_CM_PARAM_(kind, name) const ::qel::layout_types::kind& name
#define QEL_CM_PARAM(pair) QEL_CM_PARAM_ pair
#define QEL_CM_P1(a) QEL_CM_PARAM(a)
#define QEL_CM_P2(a, b) QEL_CM_PARAM(a), QEL_CM_PARAM(b)
#define QEL_CM_P3(a, b, c) QEL_CM_PARAM(a), QEL_CM_PARAM(b), QEL_CM_PARAM(c)
#define QEL_CM_P4(a, b, c, d) QEL_CM_PARAM(a), QEL_CM_PARAM(b), QEL_CM_PARAM(c), QEL_CM_PARAM(d)
#define QEL_CM_P5(a, b, c, d, e) QEL_CM_PARAM(a), QEL_CM_PARAM(b), QEL_CM_PARAM(c), QEL_CM_PARAM(d), QEL_CM_PARAM(e)
#define QEL_CM_PICK(a, b, c, d, e, N, ...) N
#define QEL_CM_PARAMS(...) QEL_CM_PICK(__VA_ARGS__, QEL_CM_P5, QEL_CM_P4, QEL_CM_P3, QEL_CM_P2, QEL_CM_P1, )(__VA_ARGS__)

#define QEL_COMPILED_METHOD(op, fn_hash, method_hash, result, ...)                                              \
    namespace qel::qel_functions::qel_function_##fn_hash##_547665765756 {                                      \
    ::qel::layout_types::result qel_method_##method_hash##_547665765756(QEL_CM_PARAMS(__VA_ARGS__));          \
    static_assert(std::is_same_v<decltype(qel_method_##method_hash##_547665765756),                           \
                                 ::qel::fx::codebase_manager::MethodSignatureFn<                               \
                                     ::qel::fx::codebase_manager::method_codes::code_##method_hash>::type>,    \
                  "the parameters of " #op " do not have the types of its signature code");                   \
    }                                                                                                           \
    ::qel::layout_types::result                                                                                 \
        qel::qel_functions::qel_function_##fn_hash##_547665765756::qel_method_##method_hash##_547665765756(  \
            QEL_CM_PARAMS(__VA_ARGS__))
