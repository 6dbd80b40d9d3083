#pragma once
// Error values crossing into Python as exceptions.
#include "layout_types/any0.hpp"

namespace qel::python {

// Raises ValueError whose single argument is the error as an object of its class, so the
// message is the error's text form and a handler gets the error back from `args[0]`.
[[noreturn]] void raise_error_value(const layout_types::Error_& error);

}  // namespace qel::python
