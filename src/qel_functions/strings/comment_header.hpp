#pragma once
// Comment headers: a leading block of comment lines that holds keyword arguments in Python
// syntax, evaluated as a call of `dict`. Documents carry such headers, so their text is checked
// before the interpreter sees it: only `dict(...)` whose keyword values are literals (numbers,
// texts, True/False/None, and lists, tuples, dicts and sets of them) or names under `ET` pass.
// The check reads the text with Python's own parser; the binding layer installs it when the
// extension loads, and without it (no interpreter) every header is refused.
#include <optional>
#include <string>
#include <string_view>

#include "layout_types/any0.hpp"

namespace qel::qel_functions::strings {

// Why the expression may not be evaluated ("<type>: <message>", as a failed evaluation says), or
// none when it may.
using HeaderExpressionCheck = std::optional<std::string> (*)(std::string_view expression);
void install_header_expression_check(HeaderExpressionCheck check) noexcept;

// [header dict, body] when the text starts with a header, [Nil, text] when it does not, or the
// error value of a refused or failed evaluation.
layout_types::Any0_ split_comment_header(std::string_view text);

}  // namespace qel::qel_functions::strings
