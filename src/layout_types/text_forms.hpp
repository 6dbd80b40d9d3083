#pragma once
// Text forms of values: `Any0_::pretty_print` and `Any0_::repr` choose the form of the value's
// layout; `debug_form` is the diagnostic form. The simple scalar forms live here too.
#include <cstdint>
#include <string>
#include <utility>

#include "layout_types/any0.hpp"

namespace qel::layout_types {

// Decimal digits, "-" before a negative number.
std::string integer_text(const Any0_& v);
// Floats: a whole number in fixed notation with one decimal ("3.0", "-0.0"), anything else
// with its shortest round-trip digits and no exponent; "NaN", "inf", "-inf".
std::string float64_text(double x);
std::string float32_text(float x);
// "True" / "False"; any other byte panics "Invalid Bool value".
std::string bool_text(const Bool_& b);

// One level of recursive printing. Values read from outside can nest far deeper than the C stack
// allows printing them recursively; past the depth the interpreter itself allows by default, the
// printer panics instead.
class PrintNesting {
public:
    PrintNesting();
    ~PrintNesting();
    PrintNesting(const PrintNesting&) = delete;
    PrintNesting& operator=(const PrintNesting&) = delete;
};

}  // namespace qel::layout_types
