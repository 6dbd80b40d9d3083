#include <gtest/gtest.h>

#include "../test_values.hpp"
#include "fx/type_store_manager/entity_type_encoding.hpp"
#include "layout_types/expression_nodes.hpp"
#include "layout_types/uids.hpp"
#include "union_types/type_string.hpp"

using namespace qel::layout_types;
using namespace test_values;

namespace {

const Bytes kVariable = {0x9c, 0xae, 0x2b, 0x46, 0x09};
const Bytes kValue = {0xde, 0x10, 0x90, 0x53, 0xc7};
const Bytes kAdd = {0xec, 0x83, 0x8a, 0x64, 0xfc};
const Bytes kDot = {0x2d, 0xc7, 0x6f, 0xb9, 0x1c};
const Bytes kFunctionCall = {0x52, 0x52, 0xb1, 0x05, 0x80};
const Bytes kZ = {0xb4, 0x7b, 0x4e, 0x93, 0x45};

Bytes bytes_of(ValueBytes b) { return Bytes(b.begin(), b.end()); }
Bytes variable_node(std::string_view name) {
    return entity_unidentified_fields(dict1({str_short("name"), str_short(name)}), kVariable);
}
Bytes value_node(const Bytes& v) { return entity_unidentified_fields(dict1({str_short("value"), v}), kValue); }
Bytes binary_node(const Bytes& token, const Bytes& lhs, const Bytes& rhs) {
    return entity_unidentified_fields(dict1({str_short("lhs"), lhs, str_short("rhs"), rhs}), token);
}
SymbolicExpression_ variable(std::string_view name) { return *SymbolicExpression_::new_variable(name); }
Entity_ entity(Pool& pool, Bytes b) { return *pool(std::move(b)).to_Entity(); }

// "Call" is no built-in type: the symbolic text form asks for it last, after every other name.
std::expected<qel::fx::type_store_manager::EntityTypeToken, std::string> call_resolver(std::string_view name) {
    if (name == "Call") return qel::fx::type_store_manager::EntityTypeToken{9, 9, 9, 9, 9};
    return std::unexpected("unknown " + std::string(name));
}

}  // namespace

TEST(SymbolicExpressions, VariablesNeedIdentifierNames) {
    EXPECT_EQ(bytes_of(variable("x").to_bytes()), cat({{62}, variable_node("x")}));
    // Letters and "_" may begin a name; numbers of every numeric category may follow.
    for (std::string_view good : {"x1_", "_", "größe", "x²", "xⅫ", "Ⅻ", "名前"})
        EXPECT_TRUE(SymbolicExpression_::new_variable(good).has_value()) << good;
    for (std::string_view bad : {"", "1x", "a-b", "a b", "²x", "x.y", "\xff"})
        EXPECT_EQ(SymbolicExpression_::new_variable(bad).error(), "Invalid variable name: " + std::string(bad));
}

TEST(SymbolicExpressions, OperandsAreRootsOrWrappedValues) {
    Pool pool;
    const SymbolicExpression_ x = variable("x"), y = variable("y");
    const Any0_ one = pool(i32(1));
    EXPECT_EQ(bytes_of(SymbolicExpression_::new_binary_op(Any0_::from(x), one, "Add").to_bytes()),
              cat({{62}, binary_node(kAdd, variable_node("x"), value_node(i32(1)))}));
    EXPECT_EQ(bytes_of(x.compose_binary_op_rev(one, "Add").to_bytes()),
              cat({{62}, binary_node(kAdd, value_node(i32(1)), variable_node("x"))}));
    EXPECT_EQ(bytes_of(x.compose_binary_op(Any0_::from(y), "Add").to_bytes()),
              cat({{62}, binary_node(kAdd, variable_node("x"), variable_node("y"))}));
    // A Z-expression operand of a symbolic expression is a constant like any other value.
    const ZExpression_ z = ZExpression_::new_(entity(pool, entity_unidentified(kZ)));
    EXPECT_EQ(bytes_of(x.compose_binary_op(Any0_::from(z), "Add").to_bytes()),
              cat({{62}, binary_node(kAdd, variable_node("x"), value_node(cat({{61, 35}, kZ})))}));
    EXPECT_EQ(x.compose_binary_op(Any0_::from(z), "Add").repr(), "(V.x + Z)");
}

TEST(SymbolicExpressions, FieldsDictKeepsTheLongFormFromTwoHundredFiftySixBytes) {
    const SymbolicExpression_ x = variable("x");
    auto header_of_fields = [&](std::size_t text_size) {
        const Any0_ text = to_any0(String_::new_(std::string(text_size, 'a')));
        return x.compose_binary_op(text, "Add").to_bytes()[7];
    };
    // lhs: 5 + 24 bytes, rhs key 5 bytes, the Value node 6 + 2 + 7 + the string (2 + n).
    EXPECT_EQ(header_of_fields(200), 36);
    EXPECT_EQ(header_of_fields(300), 37);
}

TEST(SymbolicExpressions, VariableNameOfTheRoot) {
    Pool pool;
    EXPECT_EQ(variable("größe").to_variable_name(), "größe");
    EXPECT_EQ(variable("x").compose_unary_op("UnaryMinus").to_variable_name(), std::nullopt);
    const Entity_ root = variable("x").ast();
    EXPECT_EQ(bytes_of(SymbolicExpression_::new_from_ast(root).to_bytes()), bytes_of(variable("x").to_bytes()));
}

TEST(SymbolicExpressions, FunctionCallPrintsTheOperationBySnapshotUid) {
    Pool pool;
    Bytes op{24};
    for (std::uint8_t i = 0; i < 22; ++i) op.push_back(i);
    SnapshotUID_ uid;
    std::copy(op.begin() + 1, op.end(), uid.bytes.begin());
    const Bytes call = entity_unidentified_fields(
        dict1({str_short("function"), op, str_short("args"), array1({i32(1), cat({{62}, variable_node("y")})}),
               str_short("kwargs"), dict1({str_short("k"), i32(2)})}),
        kFunctionCall);
    EXPECT_EQ(SymbolicExpression_::repr_helper(entity(pool, call)),
              "QelOp('" + uid.to_string() + "')(1, V.y, k=2)");
    const Bytes bare = entity_unidentified_fields(
        dict1({str_short("function"), op, str_short("args"), array1({}), str_short("kwargs"), dict1({})}), kFunctionCall);
    EXPECT_EQ(SymbolicExpression_::repr_helper(entity(pool, bare)), "QelOp('" + uid.to_string() + "')()");
}

TEST(ExpressionTexts, MalformedTreesPanic) {
    Pool pool;
    qel::fx::type_store_manager::install_encoding_resolver(&call_resolver);
    const Bytes z = entity_unidentified(kZ);
    struct Case {
        Bytes node;
        bool z_flavour;
        const char* want;
    };
    const Case cases[] = {
        {entity_unidentified(), false, "Unexpected entity type in SymbolicExpression AST."},
        {entity_unidentified(), true, "Unexpected entity type in ZExpression AST."},
        {z, false, "Unexpected entity type in SymbolicExpression AST."},
        {variable_node("x"), true, "Unexpected entity type in ZExpression AST."},
        {entity_unidentified_fields(dict1({str_short("lhs"), z}), kAdd), true,
         "called `Option::unwrap()` on a `None` value"},
        {binary_node(kAdd, z, i32(1)), true, "called `Option::unwrap()` on a `None` value"},
        {binary_node(kDot, z, value_node(i32(5))), true, "begin <= end (1 <= 0) when slicing `5`"},
    };
    for (const Case& c : cases) {
        const Entity_ e = entity(pool, c.node);
        auto render = [&] {
            return c.z_flavour ? ZExpression_::z_repr_helper(e) : SymbolicExpression_::repr_helper(e);
        };
        EXPECT_EQ(panic_text(render), c.want);
    }
    qel::fx::type_store_manager::install_encoding_resolver(nullptr);
    // The text of the attribute side loses its first and last byte, whatever they are.
    EXPECT_EQ(ZExpression_::z_repr_helper(entity(pool, binary_node(kDot, z, value_node(i32(12))))), "Z.");
    EXPECT_EQ(ZExpression_::z_repr_helper(entity(pool, binary_node(kDot, z, value_node(str_short("é"))))), "Z.é");
}

TEST(ExpressionTexts, CuttingTheQuotesPanicsWhereTheTextCannotBeCut) {
    using expression_nodes::without_first_and_last_byte;
    EXPECT_EQ(without_first_and_last_byte("'ab'"), "ab");
    EXPECT_EQ(without_first_and_last_byte("''"), "");
    struct Case {
        std::string text;
        const char* want;
    };
    const Case cases[] = {
        {"", "byte index 1 is out of bounds of ``"},
        {"5", "begin <= end (1 <= 0) when slicing `5`"},
        {"éa", "byte index 1 is not a char boundary; it is inside 'é' (bytes 0..2) of `éa`"},
        {"aé", "byte index 2 is not a char boundary; it is inside 'é' (bytes 1..3) of `aé`"},
    };
    for (const Case& c : cases) EXPECT_EQ(panic_text([&] { without_first_and_last_byte(c.text); }), c.want) << c.text;
}

TEST(ExpressionTexts, DeepTreesPanicInsteadOfExhaustingTheStack) {
    Pool pool;
    ZExpression_ z = ZExpression_::new_(entity(pool, entity_unidentified(kZ)));
    for (int i = 0; i < 900; ++i) z = z.compose_unary_op("UnaryMinus");
    EXPECT_EQ(z.repr(), std::string(900, '-') + "Z");
    for (int i = 0; i < 200; ++i) z = z.compose_unary_op("UnaryMinus");
    EXPECT_EQ(panic_text([&] { z.repr(); }), "maximum nesting depth of 1000 exceeded while printing a value");
}
