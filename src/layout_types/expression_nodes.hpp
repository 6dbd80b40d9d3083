#pragma once
// The node vocabulary that symbolic expressions and Z-expressions share: every node is an entity
// whose entity type names it, and the operator nodes keep their operands under "lhs"/"rhs" or
// "operand". Writing a node, reading its fields and knowing its type are here, once for both.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "layout_types/any0.hpp"
#include "layout_types/text_forms.hpp"

namespace qel::layout_types::expression_nodes {

enum class Node : std::uint8_t {
    Variable, Value, Z,
    Add, Subtract, Multiply, Divide, FloorDivide, Modulo, Power,
    Pipe, Ampersand, Caret, LeftShift, RightShift, At,
    Equal, NotEqual, LessThan, LessThanOrEqual, GreaterThan, GreaterThanOrEqual,
    SquareBracket, Dot, UnaryPlus, UnaryMinus, UnaryTilde,
    FunctionCall, Call,
};
inline constexpr std::size_t kNodeCount = static_cast<std::size_t>(Node::Call) + 1;

using Token = std::array<std::uint8_t, 5>;

std::string_view node_name(Node n) noexcept;

// The token of a node's entity type. A name's token never changes, so each is asked of the type
// store once and kept; a refusal is not kept (a later policy or parent may answer) and panics with
// the unwrap text of the store's error.
Token node_token(Node n);
// The token of any entity type name: the kept token for the names above, else the type store's.
Token token_of_name(std::string_view type_name);

// A field of a node being written: the value as it is, or wrapped in a "Value" node first.
struct Field {
    std::string_view key;
    Any0_ value;
    bool wrap_in_value_node = false;
};

// Writes `header`, then an entity without identity of type `token` whose fields are `fields` in
// order (the dict in its short form below 256 payload bytes), on the calling thread's shelf.
// Returns the address of the header.
const std::uint8_t* write_expression(std::uint8_t header, const Token& token, std::span<const Field> fields);

// Writes `header` followed by a copy of `root` on the calling thread's shelf; the header's address.
const std::uint8_t* write_with_header(std::uint8_t header, const Any0_& root);

// Whether the entity is of the node's type (its token at offset 1, as in every entity form).
bool is_node(const Any0_& entity, Node n);

// The value stored under `key` in the entity's fields, read in place; none when absent or when
// the form has no fields.
std::optional<Any0_> field_of(const Any0_& entity, std::string_view key);

// The entity right after the one-byte header of an expression value, read in place; the unwrap
// panic when those bytes are not an entity.
Any0_ root_at(const std::uint8_t* expression);

// The text without its first and its last byte (the quotes of a string's text form); a text that
// cannot be cut there panics with the runtime's text of a bad string slice.
std::string without_first_and_last_byte(const std::string& text);

}  // namespace qel::layout_types::expression_nodes
