#pragma once
// The type store's failures as values: errors without identity whose fields dict holds only
// "description", written on the calling thread's shelf. The bootstrap road never makes one, so
// creating a thread's shelf (which resolves only bootstrap names) never needs a shelf.
#include <string>
#include <string_view>

#include "layout_types/any0.hpp"

namespace qel::fx::type_store_manager {

using layout_types::ErrorWithoutUID_;

// An error value of the named type with the one field "description". The type's token comes
// from `get_or_generate_encoding`; when that fails the thread stops with "ErrorType: Could not
// get or generate encoding in constructor".
ErrorWithoutUID_ make_error_value(std::string_view type_name, std::string_view description);

// The text field "description", or the empty text when there is none.
std::string error_description(const ErrorWithoutUID_& error);
// The value's text form, on one line where it fits.
std::string error_value_text(const ErrorWithoutUID_& error);

}  // namespace qel::fx::type_store_manager
