#pragma once
// The typed methods of the number operations answer through the (any, any) rules: these move a
// typed operand in as a universal handle and a result out as the declared kind.
#include <optional>
#include <type_traits>

#include "kit/panic.hpp"
#include "layout_types/any0.hpp"

namespace qel::qel_functions::numbers {

template <class T>
layout_types::Any0_ as_any(const T& v) {
    if constexpr (std::is_same_v<T, layout_types::Any0_>)
        return v;
    else if constexpr (requires { T::kVariant; })
        return layout_types::Any0_::from(v);
    else
        return layout_types::to_any0(v);
}

template <class R>
R as_result(const layout_types::Any0_& v) {
    if constexpr (std::is_same_v<R, layout_types::Any0_>) {
        return v;
    } else {
        std::optional<R> r;
        if constexpr (requires { R::kVariant; })
            r = v.as<R>();
        else
            r = v.narrow<R>();
        if (!r) qel::panic("internal error: entered unreachable code: an arithmetic result of another kind");
        return *r;
    }
}

}  // namespace qel::qel_functions::numbers
