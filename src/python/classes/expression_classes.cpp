// SymbolicExpression_ and ZExpression_: Python operators on their objects build expression trees
// instead of computing. Arithmetic, bitwise and comparison operators, subscripts and attribute
// access (and, for symbolic expressions, calls) each return a new expression whose root node
// records the operation; comparisons therefore never answer a Bool.
#include "kit/panic.hpp"
#include "layout_types/expression_nodes.hpp"
#include "python/scalar_protocol.hpp"

namespace qel::python {

using layout_types::Any0_;
using layout_types::Any0Variant;
using layout_types::SymbolicExpression_;
using layout_types::ZExpression_;
using layout_types::expression_nodes::Node;
using layout_types::expression_nodes::node_name;
namespace sp = scalar_protocol;

namespace {

template <class L>
struct Traits;

template <>
struct Traits<SymbolicExpression_> {
    static constexpr const char* kOperandFailure =
        "Expected an expression which can be converted to a valid QelValue to be passed as the RHS arg in "
        "SymbolicExpression addition.";
    static constexpr const char* kConstructorFailure =
        "Expected an Entity_ to be passed as an argument to SymbolicExpression constructor.";
};

template <>
struct Traits<ZExpression_> {
    static constexpr const char* kOperandFailure =
        "Expected an expression which can be converted to a valid QelValue to be passed as the RHS arg in "
        "ZExpression addition.";
    static constexpr const char* kConstructorFailure =
        "Expected an Entity_ to be passed as an argument to ZExpression constructor.";
};

template <class L>
L expression_of(PyObject* self) {
    return *sp::value_of(self).as<L>();
}

template <class L>
PyRef object_of(const L& expression) {
    return sp::new_object(value_class(L::kVariant), Any0_::from(expression));
}

// The other operand as a value; the same ValueError text for every operator and either side.
template <class L>
Any0_ operand_value(PyObject* o) {
    auto v = py_to_qel_enum(o);
    if (!v) raise_value_error(Traits<L>::kOperandFailure);
    return *v;
}

template <class L>
PyRef compose(PyObject* self, PyObject* other, Node node) {
    const Any0_ v = operand_value<L>(other);
    return object_of(expression_of<L>(self).compose_binary_op(v, node_name(node)));
}

template <class L>
PyRef compose_rev(PyObject* self, PyObject* other, Node node) {
    const Any0_ v = operand_value<L>(other);
    return object_of(expression_of<L>(self).compose_binary_op_rev(v, node_name(node)));
}

// A two-operand slot: the left operand is self when it is an expression of this class, else the
// right one is (and goes to the right side of the node); otherwise NotImplemented.
template <class L, Node N>
PyRef binary(PyObject* a, PyObject* b) {
    if (sp::is_instance_of(a, L::kVariant)) return compose<L>(a, b, N);
    if (sp::is_instance_of(b, L::kVariant)) return compose_rev<L>(b, a, N);
    return not_implemented();
}

// pow's modulus is accepted and dropped.
template <class L>
PyRef power(PyObject* a, PyObject* b, PyObject*) {
    return binary<L, Node::Power>(a, b);
}

template <class L, Node N>
PyRef unary(PyObject* self) {
    return object_of(expression_of<L>(self).compose_unary_op(node_name(N)));
}

template <class L>
PyRef richcompare(PyObject* self, PyObject* other, int op) {
    if (!sp::is_instance_of(self, L::kVariant)) return not_implemented();
    static constexpr Node kNodes[] = {Node::LessThan, Node::LessThanOrEqual, Node::Equal,
                                      Node::NotEqual, Node::GreaterThan,     Node::GreaterThanOrEqual};
    return compose<L>(self, other, kNodes[op]);
}

constexpr const char* reflected_name(Node n) {
    switch (n) {
    case Node::Equal: return "__req__";
    case Node::NotEqual: return "__rne__";
    case Node::LessThan: return "__rlt__";
    case Node::LessThanOrEqual: return "__rle__";
    case Node::GreaterThan: return "__rgt__";
    default: return "__rge__";
    }
}

// The reflected comparisons as plain methods: the argument on the left, the expression on the right.
template <class L, Node N>
PyRef reflected(PyObject* self, PyObject* args, PyObject* kwargs) {
    static constexpr const char* kParams[] = {"lhs"};
    CallArguments a = bind_arguments(reflected_name(N), kParams, args, kwargs);
    return compose_rev<L>(self, a[0], N);
}

template <class L>
PyRef subscript(PyObject* self, PyObject* key) {
    return compose<L>(self, key, Node::SquareBracket);
}

// Attribute access builds "Dot" nodes, method names included; only names beginning with "__" go
// to the class, whose callable attributes are called with the object.
template <class L>
PyRef getattro(PyObject* self, PyObject* name) {
    Py_ssize_t n = 0;
    const char* s = PyUnicode_AsUTF8AndSize(name, &n);
    if (!s) throw PythonErrorSet{};
    if (n < 2 || s[0] != '_' || s[1] != '_') return compose<L>(self, name, Node::Dot);
    auto attribute_error = [&]() -> PythonErrorSet {
        if (PyErr_ExceptionMatches(PyExc_AttributeError)) {
            PyErr_Clear();
            PyErr_SetObject(PyExc_AttributeError, name);
        }
        return PythonErrorSet{};
    };
    PyRef attribute = PyRef::steal(PyObject_GetAttr(reinterpret_cast<PyObject*>(Py_TYPE(self)), name));
    if (!attribute) throw attribute_error();
    if (!PyCallable_Check(attribute.get())) return attribute;
    PyRef result = PyRef::steal(PyObject_CallFunctionObjArgs(attribute.get(), self, nullptr));
    if (!result) throw attribute_error();
    return result;
}

template <class L>
PyRef expression_ast(PyObject* self, PyObject*) {
    return into_py(layout_types::to_any0(expression_of<L>(self).ast()));
}

// The root entity of a constructor argument; a failed conversion and a value that is no entity
// are panics.
template <class L>
layout_types::Entity_ root_argument(PyObject* o) {
    auto v = py_to_qel_enum(o);
    if (!v) qel::panic(std::string(Traits<L>::kConstructorFailure) + " Error: " + v.error());
    auto entity = v->to_Entity();
    if (!entity) qel::panic_unwrap_none();
    return *entity;
}

template <class L>
PyRef expression_repr(PyObject* self) {
    return sp::str_object(expression_of<L>(self).repr());
}

// What both classes share: the common members, the text form, the operators, the comparisons,
// subscripts, attribute access and the reflected comparison methods.
template <class L>
void add_expression_protocol(ClassKit& kit, const char* class_doc) {
    sp::add_common_members<L::kVariant>(kit, class_doc);
    kit.template repr<&expression_repr<L>>()
        .template richcompare<&richcompare<L>>()
        .template getitem<&subscript<L>>()
        .slot(Py_tp_getattro, entry_pointer<&getattro<L>>())
        .slot(Py_nb_add, entry_pointer<&binary<L, Node::Add>>())
        .slot(Py_nb_subtract, entry_pointer<&binary<L, Node::Subtract>>())
        .slot(Py_nb_multiply, entry_pointer<&binary<L, Node::Multiply>>())
        .slot(Py_nb_true_divide, entry_pointer<&binary<L, Node::Divide>>())
        .slot(Py_nb_floor_divide, entry_pointer<&binary<L, Node::FloorDivide>>())
        .slot(Py_nb_remainder, entry_pointer<&binary<L, Node::Modulo>>())
        .slot(Py_nb_power, entry_pointer<&power<L>>())
        .slot(Py_nb_matrix_multiply, entry_pointer<&binary<L, Node::At>>())
        .slot(Py_nb_lshift, entry_pointer<&binary<L, Node::LeftShift>>())
        .slot(Py_nb_rshift, entry_pointer<&binary<L, Node::RightShift>>())
        .slot(Py_nb_and, entry_pointer<&binary<L, Node::Ampersand>>())
        .slot(Py_nb_or, entry_pointer<&binary<L, Node::Pipe>>())
        .slot(Py_nb_xor, entry_pointer<&binary<L, Node::Caret>>())
        .slot(Py_nb_negative, entry_pointer<&unary<L, Node::UnaryMinus>>())
        .slot(Py_nb_positive, entry_pointer<&unary<L, Node::UnaryPlus>>())
        .slot(Py_nb_invert, entry_pointer<&unary<L, Node::UnaryTilde>>());
    kit.template method<&expression_ast<L>>("_ast", "_ast($self)\n--\n\n")
        .template method<&reflected<L, Node::Equal>>("__req__", "__req__($self, lhs)\n--\n\n")
        .template method<&reflected<L, Node::NotEqual>>("__rne__", "__rne__($self, lhs)\n--\n\n")
        .template method<&reflected<L, Node::LessThan>>("__rlt__", "__rlt__($self, lhs)\n--\n\n")
        .template method<&reflected<L, Node::LessThanOrEqual>>("__rle__", "__rle__($self, lhs)\n--\n\n")
        .template method<&reflected<L, Node::GreaterThan>>("__rgt__", "__rgt__($self, lhs)\n--\n\n")
        .template method<&reflected<L, Node::GreaterThanOrEqual>>("__rge__", "__rge__($self, lhs)\n--\n\n");
}

// Symbolic expressions are made by the static methods only.
PyRef symbolic_new(PyTypeObject*, PyObject*, PyObject*) {
    raise(PyExc_TypeError, "No constructor defined for SymbolicExpression_");
}

PyRef new_variable(PyObject*, PyObject* args, PyObject* kwargs) {
    static constexpr const char* kParams[] = {"name"};
    CallArguments a = bind_arguments("_new_variable", kParams, args, kwargs);
    auto variable = SymbolicExpression_::new_variable(a.str(0));
    if (!variable) raise_value_error(variable.error());
    return object_of(*variable);
}

PyRef new_from_ast(PyObject*, PyObject* args, PyObject* kwargs) {
    static constexpr const char* kParams[] = {"ast"};
    CallArguments a = bind_arguments("_new_from_ast", kParams, args, kwargs);
    return object_of(SymbolicExpression_::new_from_ast(root_argument<SymbolicExpression_>(a[0])));
}

// The positional arguments as one array, the keyword arguments as one dict (empty when none).
PyRef symbolic_call(PyObject* self, PyObject* args, PyObject* kwargs) {
    auto positional = py_to_qel_enum(args);
    if (!positional) raise_value_error(positional.error());
    PyRef empty;
    if (!kwargs || kwargs == Py_None) {
        empty = PyRef::checked(PyDict_New());
        kwargs = empty.get();
    }
    auto keywords = py_to_qel_enum(kwargs);
    if (!keywords) raise_value_error(keywords.error());
    return object_of(expression_of<SymbolicExpression_>(self).compose_call(*positional, *keywords));
}

PyRef z_new(PyTypeObject* type, PyObject* args, PyObject* kwargs) {
    static constexpr const char* kParams[] = {"ast"};
    CallArguments a = bind_arguments("ZExpression_", kParams, args, kwargs);
    return sp::new_object(type, Any0_::from(ZExpression_::new_(root_argument<ZExpression_>(a[0]))));
}

}  // namespace

QEL_PY_CLASS(SymbolicExpression_, kit) {
    add_expression_protocol<SymbolicExpression_>(kit, "");
    kit.new_<&symbolic_new>()
        .call<&symbolic_call>()
        .static_method<&new_variable>("_new_variable", "_new_variable(name)\n--\n\n")
        .static_method<&new_from_ast>("_new_from_ast", "_new_from_ast(ast)\n--\n\n");
}

QEL_PY_CLASS(ZExpression_, kit) {
    add_expression_protocol<ZExpression_>(kit, "ZExpression_(ast)\n--\n\n");
    kit.new_<&z_new>();
}

}  // namespace qel::python
