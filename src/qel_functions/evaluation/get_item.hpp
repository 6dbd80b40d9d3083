#pragma once
// The string and byte-string branches of the evaluator's item access with an integer key.
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "layout_types/any0.hpp"
#include "layout_types/layout_handle.hpp"

namespace qel::qel_functions::evaluation {

// The code point (not the grapheme cluster) at an index of a text, a negative index counting
// from the end; none outside the text.
std::optional<std::string_view> string_code_point_at(std::string_view text, std::int64_t index);

// An index outside a byte string; the message names the byte string by its debug form.
struct NthOutOfBounds {
    std::int64_t index;
    std::size_t length;

    std::string message(std::string_view bytes_debug) const;
};

// The byte at an index, a negative index counting from the end.
std::expected<std::uint8_t, NthOutOfBounds> bytes_nth(layout_types::ValueBytes data, std::int64_t index);

}  // namespace qel::qel_functions::evaluation

namespace qel::qel_functions::evaluation {

// The "EvaluationError" error value whose "what" is the text.
layout_types::Any0_ evaluation_error(std::string_view what);

// A dict's value under a key semantically equal to `key`, else "KeyNotFound" (field "key"); a
// slice key is the "EvaluationError" value "Slicing is not supported for container value: ...".
layout_types::Any0_ dict_get_item(const layout_types::Dict_& dict, const layout_types::Any0_& key);

// The evaluator's item access. A slice value as key slices any value `slice_value` takes (its
// failure text becomes the "EvaluationError" value); on strings and byte strings an integer key
// of any width gives the code point (a string) or the byte (a one-byte byte string) at that
// index, a negative index counting from the end; any other pair gives the "EvaluationError" value
// "get_item is not implemented for the given types: <value>, <key>". An integer index outside the
// text or the bytes ends the access with the failure text.
// Arrays with an integer key give the element (outside the array the element access panics);
// dicts look the key up (`dict_get_item`).
std::expected<layout_types::Any0_, std::string> get_item(const layout_types::Any0_& collection,
                                                         const layout_types::Any0_& key);

}  // namespace qel::qel_functions::evaluation
