// The forms of the notation whose readers are still to come: QelOp names and calls, field QelOps,
// Z expressions, lambdas, simple methods and function literals. The atom already chooses them in
// their place, so a text using one fails here rather than being read as some other form.
#include "qel_functions/nuv/parser.hpp"

namespace qel::qel_functions::nuv {

namespace {
Parsed pending() { return std::unexpected(std::string("not yet implemented")); }
}  // namespace

Parsed Parser::field_qelop(bool) { return pending(); }
Parsed Parser::qelop_value() { return pending(); }
Parsed Parser::z_expression() { return pending(); }
Parsed Parser::named_value(std::string_view) { return pending(); }
Parsed Parser::represented_callable(std::string_view) { return pending(); }
Parsed Parser::function_literal() { return pending(); }

}  // namespace qel::qel_functions::nuv
