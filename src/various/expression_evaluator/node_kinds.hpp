#pragma once
// The node kinds of code stored as entities, recognised by their entity type's token.
#include <cstdint>

#include "layout_types/any0.hpp"

namespace qel::various::expression_evaluator {

// In the order the evaluator tests them; the names are the entity type names.
enum class NodeKind : std::uint8_t {
    LambdaFunction, Value, Variable, FunctionCall, FormatString, FormatValue, List, Tuple, Set, Dict,
    ListComprehension, SetComprehension, DictionaryComprehension, IfElse, NamedExpression, And, Or,
    UnaryNot, UnaryTilde, UnaryPlus, UnaryMinus, Dot, Pipe, SquareBracket,
    Equal, NotEqual, GreaterThan, GreaterThanOrEqual, LessThan, LessThanOrEqual, In, NotIn, Power, Ampersand,
    Add, Subtract, Multiply, Divide, Modulo, FloorDivide,
    RangeSlice, ComprehensionFor,
    Count
};

// The type store's token of the kind's name (asked once per process; a store that cannot give
// one panics).
std::uint64_t kind_token(NodeKind kind);
// The first kind whose token the node carries, in the order above; `Count` for none.
NodeKind kind_of(const layout_types::Entity_& node);
inline bool is_kind(const layout_types::Entity_& node, NodeKind kind) { return node.et_encoding() == kind_token(kind); }

// Counts the evaluator's nesting on this thread; false once the limit would be passed.
class DepthGuard {
public:
    DepthGuard();
    ~DepthGuard();
    DepthGuard(const DepthGuard&) = delete;
    DepthGuard& operator=(const DepthGuard&) = delete;
    bool exceeded() const noexcept { return exceeded_; }

private:
    bool exceeded_;
};

}  // namespace qel::various::expression_evaluator
