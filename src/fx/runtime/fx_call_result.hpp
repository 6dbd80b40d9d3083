#pragma once
// The outcome of an effect handler whose work has no value of its own: the error value of the
// failed operation, or a `Success` entity carrying a status text for the user.
#include <optional>
#include <string>
#include <string_view>

#include "layout_types/any0.hpp"

namespace qel::fx::runtime {

struct FxCallResult {
    std::string effect_name;                  // "Sleep", "Publish", ...
    std::optional<layout_types::Error_> error;  // either error form, or none

    // The error value unchanged, or a new `Success` entity whose one field "status" is `message`.
    layout_types::Any0_ success(std::string_view message) const;
};

}  // namespace qel::fx::runtime
