#pragma once
// What the effect-description operations share: an effect instance made of an effect type name
// and named field values, written on the calling thread's shelf. Nothing runs here; `run` does.
#include <initializer_list>
#include <string_view>
#include <type_traits>
#include <utility>

#include "layout_types/any0.hpp"

namespace qel::qel_functions::effects {

// Any handle, a union's or a single layout's, as a value of its layout.
template <class H>
layout_types::Any0_ as_any(const H& h) noexcept {
    if constexpr (std::is_same_v<H, layout_types::Any0_>) return h;
    else if constexpr (requires { h.payload; }) return layout_types::to_any0(h);
    else return layout_types::Any0_::from(h);
}

using FxField = std::pair<std::string_view, layout_types::Any0_>;

// Header 69 around an entity without identity of the type `name` (no "FX." prefix) with the
// fields in the given order, each value copied whole. Without fields the entity is the bare
// header 35 and token. A type store that gives no token panics as an unwrapped error does.
layout_types::FXInstance_ fx_instance_of(std::string_view name, std::initializer_list<FxField> fields);

}  // namespace qel::qel_functions::effects
