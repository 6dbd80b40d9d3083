// Symbolic expressions: header 62 and a tree of expression entities.
#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include "kit/panic.hpp"
#include "layout_types/expression_nodes.hpp"
#include "layout_types/expression_text_forms.hpp"
#include "union_types/type_string.hpp"

namespace qel::layout_types {

namespace en = expression_nodes;
using en::Field;
using en::Node;

namespace {

constexpr std::uint8_t kHeader = 62;

bool is_alphabetic(UChar32 c) { return c >= 0 && u_hasBinaryProperty(c, UCHAR_ALPHABETIC); }

// Alphabetic, or a number of any of the numeric categories (decimal digits, letter numbers such as
// Roman numerals, other numbers such as superscripts).
bool is_alphanumeric(UChar32 c) {
    if (is_alphabetic(c)) return true;
    if (c < 0) return false;
    const auto category = u_charType(c);
    return category == U_DECIMAL_DIGIT_NUMBER || category == U_LETTER_NUMBER || category == U_OTHER_NUMBER;
}

bool is_identifier(std::string_view name) {
    const auto* s = reinterpret_cast<const std::uint8_t*>(name.data());
    const auto n = static_cast<std::int32_t>(name.size());
    if (n == 0) return false;
    std::int32_t i = 0;
    bool first = true;
    while (i < n) {
        UChar32 c;
        U8_NEXT(s, i, n, c);
        const bool ok = c == '_' || (first ? is_alphabetic(c) : is_alphanumeric(c));
        if (!ok) return false;
        first = false;
    }
    return true;
}

// The operand rule: a symbolic expression gives its root, any other value is wrapped.
Field operand(std::string_view key, const Any0_& v) {
    if (auto s = v.as<SymbolicExpression_>()) return Field{key, en::root_at(s->ptr()), false};
    return Field{key, v, true};
}

SymbolicExpression_ written(const en::Token& token, std::initializer_list<Field> fields) {
    return SymbolicExpression_::at(en::write_expression(kHeader, token, {fields.begin(), fields.size()}));
}

}  // namespace

std::expected<SymbolicExpression_, std::string> SymbolicExpression_::new_variable(std::string_view name) {
    if (!is_identifier(name)) return std::unexpected("Invalid variable name: " + std::string(name));
    const Any0_ text = to_any0(String_::new_(name));
    return written(en::node_token(Node::Variable), {Field{"name", text, false}});
}

SymbolicExpression_ SymbolicExpression_::new_binary_op(const Any0_& lhs, const Any0_& rhs, std::string_view type_name) {
    return written(en::token_of_name(type_name), {operand("lhs", lhs), operand("rhs", rhs)});
}

SymbolicExpression_ SymbolicExpression_::new_from_ast(const Entity_& root) {
    return at(en::write_with_header(kHeader, to_any0(root)));
}

Entity_ SymbolicExpression_::ast() const {
    auto root = qel_value_from_pointer(ptr() + 1).to_Entity();
    if (!root) panic_unwrap_none();
    return *root;
}

SymbolicExpression_ SymbolicExpression_::compose_binary_op(const Any0_& other, std::string_view type_name) const {
    return written(en::token_of_name(type_name), {Field{"lhs", en::root_at(ptr()), false}, operand("rhs", other)});
}

SymbolicExpression_ SymbolicExpression_::compose_binary_op_rev(const Any0_& other, std::string_view type_name) const {
    return written(en::token_of_name(type_name), {operand("lhs", other), Field{"rhs", en::root_at(ptr()), false}});
}

SymbolicExpression_ SymbolicExpression_::compose_unary_op(std::string_view type_name) const {
    return written(en::token_of_name(type_name), {Field{"operand", en::root_at(ptr()), false}});
}

SymbolicExpression_ SymbolicExpression_::compose_call(const Any0_& args, const Any0_& kwargs) const {
    return written(en::node_token(Node::Call), {Field{"function", Any0_::from(*this), false},
                                                Field{"args", args, false}, Field{"kwargs", kwargs, false}});
}

std::optional<std::string> SymbolicExpression_::to_variable_name() const {
    const Any0_ root = en::root_at(ptr());
    if (!en::is_node(root, Node::Variable)) return std::nullopt;
    auto name = en::field_of(root, "name");
    if (!name) return std::nullopt;
    return en::without_first_and_last_byte(name->repr());
}

std::string SymbolicExpression_::repr() const { return en::node_text(en::root_at(ptr()), en::Flavour::Symbolic); }

std::pair<std::string, bool> SymbolicExpression_::pretty_print(std::size_t, bool) const { return {repr(), false}; }

std::string SymbolicExpression_::repr_helper(const Entity_& node) {
    return en::node_text(to_any0(node), en::Flavour::Symbolic);
}

}  // namespace qel::layout_types
