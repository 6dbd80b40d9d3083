#pragma once
// Matching text against the string-pattern types. Every matcher is anchored at the start of the
// text except `FindFirst_`, which searches. A match gives the parsed value and the rest; no match
// gives no value and the whole text. Positions are byte offsets; the rest and the skipped prefix
// are views of the input, and only parsed values are written (on the calling thread's shelf).
// Unsupported pattern combinations and broken layouts panic: they are never "no match".
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "layout_types/any0.hpp"

namespace qel::layout_types {

template <class T>
struct Nibbled {
    std::optional<T> parsed;
    std::string_view rest;
};

// What a `FindFirst_` found: the text it skipped and the inner pattern's value.
struct Found {
    std::string_view skipped;
    Any0_ value;
};

Nibbled<Dict_> nibble(const Sequence_& pattern, std::string_view text);
Nibbled<String_> nibble(const BoundedBy_& pattern, std::string_view text);
Nibbled<String_> nibble(const EachLineStartsWith_& pattern, std::string_view text);
Nibbled<Found> nibble(const FindFirst_& pattern, std::string_view text);
Nibbled<Any0_> nibble(const Masked_& pattern, std::string_view text);
Nibbled<Any0_> nibble(const AnnotatedType_& pattern, std::string_view text);
// Reads the inner type and the constraint, then panics: repetition is not matched yet.
[[noreturn]] void nibble(const Repeated_& pattern, std::string_view text);

// Array matching of a sequence: the parsed value is an array with one entry per part (no part
// named) or a dict of the named parts; the rest is a new array of the items left, or on no match
// the input array itself.
struct ArrayNibbled {
    std::optional<Any0_> parsed;
    Array_ rest;
};
ArrayNibbled nibble_array(const Sequence_& pattern, const Array_& items);

// True exactly when the array has one element and that element is a type: the pattern [T].
bool is_typed_var_length_pattern(const Array_& pattern);

// A part's transform applied to what the part matched: nil returns the value unchanged; anything
// else is a Python callable, called through the hook the extension installs (it takes the
// interpreter lock itself). A raised exception or a result that does not convert is a failure.
std::expected<Any0_, std::string> apply_transform_if_present(const Any0_& value, const Any0_& transform);
using TransformHook = std::expected<Any0_, std::string> (*)(const Any0_& value, const Any0_& transform);
// Installs the hook and returns the one it replaces (tests put theirs in and the old one back).
TransformHook install_transform_hook(TransformHook hook) noexcept;

// The text a panic shows for a type: its own text form, or for a type without one its debugging
// form.
std::string type_debug_text(const Any0_& type);

}  // namespace qel::layout_types
