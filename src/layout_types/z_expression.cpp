// Z-expressions: header 61 and a tree of expression entities over the implicit input "Z".
#include "kit/panic.hpp"
#include "layout_types/expression_nodes.hpp"
#include "layout_types/expression_text_forms.hpp"

namespace qel::layout_types {

namespace en = expression_nodes;
using en::Field;

namespace {

constexpr std::uint8_t kHeader = 61;

// A Z-expression operand gives its root; any other value is wrapped, symbolic expressions too.
Field operand(std::string_view key, const Any0_& v) {
    if (auto z = v.as<ZExpression_>()) return Field{key, en::root_at(z->ptr()), false};
    return Field{key, v, true};
}

ZExpression_ written(const en::Token& token, std::initializer_list<Field> fields) {
    return ZExpression_::at(en::write_expression(kHeader, token, {fields.begin(), fields.size()}));
}

}  // namespace

ZExpression_ ZExpression_::new_(const Entity_& root) { return at(en::write_with_header(kHeader, to_any0(root))); }

Entity_ ZExpression_::ast() const {
    auto root = qel_value_from_pointer(ptr() + 1).to_Entity();
    if (!root) panic_unwrap_none();
    return *root;
}

ZExpression_ ZExpression_::compose_binary_op(const Any0_& other, std::string_view type_name) const {
    return written(en::token_of_name(type_name), {Field{"lhs", en::root_at(ptr()), false}, operand("rhs", other)});
}

ZExpression_ ZExpression_::compose_binary_op_rev(const Any0_& other, std::string_view type_name) const {
    return written(en::token_of_name(type_name), {operand("lhs", other), Field{"rhs", en::root_at(ptr()), false}});
}

ZExpression_ ZExpression_::compose_unary_op(std::string_view type_name) const {
    return written(en::token_of_name(type_name), {Field{"operand", en::root_at(ptr()), false}});
}

std::string ZExpression_::repr() const { return en::node_text(en::root_at(ptr()), en::Flavour::Z); }

std::pair<std::string, bool> ZExpression_::pretty_print(std::size_t, bool) const { return {repr(), false}; }

std::string ZExpression_::z_repr_helper(const Entity_& node) { return en::node_text(to_any0(node), en::Flavour::Z); }

}  // namespace qel::layout_types
