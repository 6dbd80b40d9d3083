#pragma once
// TEMPORARY SEAM (see docs/architecture.md, "Temporary seams"): an error value without identity,
// kept as its error type and its ordered text fields until error values can be built. When the
// entity builders exist, `make_error_value` builds the real value and `printed` becomes the
// value's text form.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "fx/type_store_manager/type_token.hpp"

namespace qel::fx::type_store_manager {

struct ErrorValue {
    std::string type_name;  // the error type's name, without "Error."
    EntityTypeToken token;
    std::vector<std::pair<std::string, std::string>> fields;  // in order

    // The text field "description", or the empty text.
    std::string description() const;
    // A stable readable rendering: Error.<type>({"key": "value", ...}).
    std::string printed() const;
};

// The one construction function: an error value of the named type whose fields dict holds only
// "description". The type's token comes from `get_or_generate_encoding`; when that fails the
// thread stops with "ErrorType: Could not get or generate encoding in constructor".
ErrorValue make_error_value(std::string_view type_name, std::string description);

}  // namespace qel::fx::type_store_manager
