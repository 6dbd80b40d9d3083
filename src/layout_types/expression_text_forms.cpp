#include "layout_types/expression_text_forms.hpp"

#include "kit/panic.hpp"
#include "layout_types/array_iterators.hpp"
#include "layout_types/container_walkers.hpp"
#include "layout_types/expression_nodes.hpp"
#include "layout_types/text_forms.hpp"
#include "layout_types/uids.hpp"

namespace qel::layout_types::expression_nodes {

namespace {

using V = Any0Variant;

// The order in which a node's type is compared with the known types: the first match decides,
// and a type store that cannot name a later type is only asked when an earlier one did not match.
constexpr Node kSymbolicOrder[] = {
    Node::Variable, Node::Value, Node::Add, Node::Subtract, Node::Multiply, Node::Divide, Node::FloorDivide,
    Node::Modulo, Node::Power, Node::Pipe, Node::Ampersand, Node::Caret, Node::LeftShift, Node::RightShift,
    Node::At, Node::Equal, Node::NotEqual, Node::LessThan, Node::LessThanOrEqual, Node::GreaterThan,
    Node::GreaterThanOrEqual, Node::SquareBracket, Node::Dot, Node::UnaryPlus, Node::UnaryMinus,
    Node::UnaryTilde, Node::FunctionCall, Node::Call,
};
constexpr Node kZOrder[] = {
    Node::Z, Node::Value, Node::Add, Node::Subtract, Node::Multiply, Node::Divide, Node::FloorDivide,
    Node::Modulo, Node::Pipe, Node::Ampersand, Node::Caret, Node::LeftShift, Node::RightShift, Node::At,
    Node::Equal, Node::NotEqual, Node::LessThan, Node::LessThanOrEqual, Node::GreaterThan,
    Node::GreaterThanOrEqual, Node::SquareBracket, Node::Dot, Node::UnaryPlus, Node::UnaryMinus,
    Node::UnaryTilde, Node::Power,
};

// The symbol of a two-operand node; none for the others.
const char* binary_symbol(Node n) {
    switch (n) {
    case Node::Add: return "+";
    case Node::Subtract: return "-";
    case Node::Multiply: return "*";
    case Node::Divide: return "/";
    case Node::FloorDivide: return "//";
    case Node::Modulo: return "%";
    case Node::Power: return "**";
    case Node::Pipe: return "|";
    case Node::Ampersand: return "&";
    case Node::Caret: return "^";
    case Node::LeftShift: return "<<";
    case Node::RightShift: return ">>";
    case Node::At: return "@";
    case Node::Equal: return "==";
    case Node::NotEqual: return "!=";
    case Node::LessThan: return "<";
    case Node::LessThanOrEqual: return "<=";
    case Node::GreaterThan: return ">";
    case Node::GreaterThanOrEqual: return ">=";
    default: return nullptr;
    }
}

Any0_ required_field(const Any0_& node, std::string_view key) {
    auto v = field_of(node, key);
    if (!v) panic_unwrap_none();
    return *v;
}

// A child node: the field must hold an entity.
std::string child_text(const Any0_& node, std::string_view key, Flavour flavour) {
    Any0_ child = required_field(node, key);
    if (!child.to_Entity()) panic_unwrap_none();
    return node_text(child, flavour);
}

// An argument or keyword value: a whole symbolic expression prints as its root's text.
std::string argument_text(const Any0_& v) {
    if (auto s = v.as<SymbolicExpression_>()) return node_text(root_at(s->ptr()), Flavour::Symbolic);
    return v.repr();
}

// "(" + the elements of "args", then the pairs of "kwargs" as key=value, ", " between + ")".
std::string argument_list(const Any0_& node) {
    auto args = required_field(node, "args").narrow<Array_>();
    if (!args) panic_unwrap_none();
    auto kwargs = required_field(node, "kwargs").narrow<Dict_>();
    if (!kwargs) panic_unwrap_none();
    std::string out = "(";
    bool first = true;
    auto separate = [&] {
        if (!first) out += ", ";
        first = false;
    };
    ArrayIterator it = args->into_iter();
    while (auto item = it.next()) {
        separate();
        out += argument_text(*item);
    }
    IteratorItemsDict1 pairs = dict_items(*kwargs);
    while (auto pair = pairs.next()) {
        separate();
        out += without_first_and_last_byte(pair->first.repr()) + "=" + argument_text(pair->second);
    }
    return out + ")";
}

// An operation named by UID prints from its snapshot UID bytes.
std::string operation_text(const Any0_& function) {
    if (function.variant() != V::QelOpEmptyUID) panic_unwrap_none();
    SnapshotUID_ uid;
    std::memcpy(uid.bytes.data(), function.to_bytes().data() + 1, uid.bytes.size());
    return "QelOp('" + uid.to_string() + "')";
}

std::string text_of(Node n, const Any0_& node, Flavour flavour) {
    if (const char* symbol = binary_symbol(n))
        return "(" + child_text(node, "lhs", flavour) + " " + symbol + " " + child_text(node, "rhs", flavour) + ")";
    switch (n) {
    case Node::Variable: return "V." + without_first_and_last_byte(required_field(node, "name").repr());
    case Node::Z: return "Z";
    case Node::Value: return required_field(node, "value").repr();
    case Node::SquareBracket: return child_text(node, "lhs", flavour) + "[" + child_text(node, "rhs", flavour) + "]";
    case Node::Dot:
        return child_text(node, "lhs", flavour) + "." + without_first_and_last_byte(child_text(node, "rhs", flavour));
    case Node::UnaryPlus: return "+" + child_text(node, "operand", flavour);
    case Node::UnaryMinus: return "-" + child_text(node, "operand", flavour);
    case Node::UnaryTilde: return "~" + child_text(node, "operand", flavour);
    case Node::Call: {
        auto function = required_field(node, "function").as<SymbolicExpression_>();
        if (!function) panic_unwrap_none();
        return node_text(root_at(function->ptr()), Flavour::Symbolic) + argument_list(node);
    }
    case Node::FunctionCall: return operation_text(required_field(node, "function")) + argument_list(node);
    default: break;
    }
    panic("💥 an expression node without a text rule 💥");
}

}  // namespace

std::string node_text(const Any0_& entity, Flavour flavour) {
    PrintNesting nesting;
    if (flavour == Flavour::Symbolic) {
        for (Node n : kSymbolicOrder)
            if (is_node(entity, n)) return text_of(n, entity, flavour);
        panic("Unexpected entity type in SymbolicExpression AST.");
    }
    for (Node n : kZOrder)
        if (is_node(entity, n)) return text_of(n, entity, flavour);
    panic("Unexpected entity type in ZExpression AST.");
}

}  // namespace qel::layout_types::expression_nodes
