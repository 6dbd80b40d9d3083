// The callable value classes: Function_, Lambda_, SimpleQelMethod_ and QelOpSymbolic_. Calling
// one runs it at once (a function may answer with a partial application, a simple method with a
// pipeline partial); `|` composes it with another op into a chain, or with a plain value on its
// left into a lazy value that runs when forced.
#include <fmt/format.h>

#include <cstring>
#include <vector>

#include "fx/codebase_manager/pipeline_values.hpp"
#include "fx/type_store_manager/entity_type_encoding.hpp"
#include "kit/panic.hpp"
#include "layout_types/callable_values.hpp"
#include "python/class_kit.hpp"
#include "python/conversion.hpp"
#include "python/scalar_protocol.hpp"
#include "various/memory/builders.hpp"

namespace qel::python {

using namespace layout_types;
namespace sp = scalar_protocol;
namespace mem = various::memory;
namespace cm = fx::codebase_manager;
using V = Any0Variant;

namespace {

[[noreturn]] void raise_type_error(const std::string& text) { raise(PyExc_TypeError, text.c_str()); }

Array_ empty_array() { return mem::ArrayMut(mem::Shelf::Default).freeze(); }
Dict_ empty_dict() { return mem::DictMut(mem::Shelf::Default).freeze(); }

template <class L>
L layout_of(PyObject* self) {
    return *sp::value_of(self).as<L>();
}

// A call's failure is raised as ValueError with the error value's text form.
PyRef settle(const CallOutcome& r) {
    if (!r) raise_value_error(r.error().pretty_print(0, false).first);
    return into_py(*r);
}

// The conversion of `obj`, or none with no Python error left set.
std::optional<Any0_> converted_or_none(PyObject* obj) {
    auto v = py_to_qel_enum(obj);
    if (!v) {
        PyErr_Clear();
        return std::nullopt;
    }
    return *v;
}

bool has_token_of(const Any0_& v, std::string_view type_name) {
    if (v.variant() != V::EntityUnidentifiedFields) return false;
    auto token = fx::type_store_manager::get_or_generate_encoding(type_name);
    if (!token) panic("ErrorType: Could not get or generate encoding in constructor");
    return std::memcmp(v.to_bytes().data() + 1, token->data(), 5) == 0;
}

// One whole value of the layout whose content is what its readers take for granted.
template <V Layout>
PyRef callable_from_bytes(PyObject*, PyObject* args, PyObject* kwargs) {
    static constexpr const char* kParams[] = {"x"};
    CallArguments a = bind_arguments("from_bytes", kParams, args, kwargs);
    std::string_view x = a.bytes(0);
    const ValueBytes bytes(reinterpret_cast<const std::uint8_t*>(x.data()), x.size());
    auto copy = sp::checked_copy_of(Layout, bytes);
    if (!copy) raise_value_error(copy.error());
    if (copy->to_bytes().size() != bytes.size())
        raise_value_error(fmt::format("{} claims {} bytes, received {}", copy->layout().name, copy->to_bytes().size(),
                                      bytes.size()));
    const Any0_ content = qel_value_from_pointer_no_copy(*copy->ptr_to_data() + 2);
    bool fits = false;
    switch (Layout) {
    case V::Function: fits = content.narrow<Dict_>().has_value(); break;
    case V::Lambda:
    case V::SimpleQelMethod: fits = content.variant() == V::EntityUnidentifiedFields; break;
    default: fits = content.variant() == V::SymbolicExpression; break;
    }
    if (!fits) raise_value_error(fmt::format("{} bytes do not hold its content after the header", copy->layout().name));
    return into_py(*copy);
}

PyRef repr_slot(PyObject* self) { return sp::str_object(sp::value_of(self).pretty_print(0, false).first); }

template <V Layout>
void add_value_members(ClassKit& kit, const char* doc) {
    kit.doc(doc)
        .template hash<&sp::hash>()
        .template richcompare<&sp::encoding_equality_slot<Layout>>()
        .template repr<&repr_slot>();
}

template <V Layout>
void add_bytes_methods(ClassKit& kit) {
    kit.template method<&sp::to_bytes>("to_bytes", "to_bytes($self)\n--\n\n")
        .template method<&sp::size>("size", "size($self)\n--\n\n")
        .template static_method<&callable_from_bytes<Layout>>("from_bytes", "from_bytes(x)\n--\n\n");
}

// The positional tuple as an array and the keyword dict (an empty one when absent), with the
// class's own messages.
struct CallValues {
    Array_ args;
    Dict_ kwargs;
};

CallValues call_values(PyObject* args, PyObject* kwargs, std::string_view kind) {
    auto a = converted_or_none(args);
    if (!a) raise_value_error(fmt::format("could not convert {} arguments to Qel values", kind));
    auto array = a->narrow<Array_>();
    if (!array) raise_value_error(fmt::format("{} arguments must convert to an Array", kind));
    if (!kwargs || PyDict_Size(kwargs) == 0) return {*array, empty_dict()};
    auto k = converted_or_none(kwargs);
    if (!k) raise_value_error(fmt::format("could not convert {} keyword arguments to Qel values", kind));
    auto dict = k->narrow<Dict_>();
    if (!dict) raise_value_error(fmt::format("{} keyword arguments must convert to a Dict", kind));
    return {*array, *dict};
}

PyRef chain_object(std::expected<QelOpChain_, std::string> chain) {
    if (!chain) raise_value_error(chain.error());
    return into_py(Any0_::from(*chain));
}

// `|` for a callable class, one slot for both sides: with the callable on the left, a callable
// on the right makes a chain; with it on the right, a callable on the left makes a chain and a
// plain value a lazy value that has not run.
template <V Layout>
PyRef callable_or(PyObject* left, PyObject* right) {
    if (sp::is_instance_of(left, Layout)) {
        auto other = converted_or_none(right);
        if (other && other->to_QelOp()) return chain_object(cm::compose_qelops(*sp::value_of(left).to_QelOp(), *other->to_QelOp()));
    }
    if (!sp::is_instance_of(right, Layout)) return not_implemented();
    const QelOp_ op = *sp::value_of(right).to_QelOp();
    auto value = py_to_qel_enum(left);
    if (!value) {
        if constexpr (Layout == V::Function) raise_value_error(value.error());
        PyErr_Clear();
        if constexpr (Layout == V::Lambda)
            raise_type_error("Invalid argument type passed to `x | Lambda`: x must be convertible to a Qel value");
        raise_type_error("x | SimpleQelMethod requires x to be convertible to a Qel value");
    }
    if (value->to_QelOp()) return chain_object(cm::compose_qelops(*value->to_QelOp(), op));
    auto stage = cm::prepare_qelop_for_pipeline(op, empty_array(), empty_dict());
    if (!stage) raise_value_error(stage.error());
    return into_py(Any0_::from(cm::combine_qelval_qelopchain(*value, *stage)));
}

// ---- Function_ ------------------------------------------------------------------------------

PyRef function_new_slot(PyTypeObject*, PyObject*, PyObject*) {
    raise_value_error("Function values must be constructed as Function[signature: implementation, ...]");
}

struct Clause {
    Array_ signature;
    Any0_ implementation;
};

Any0_ converted(PyObject* obj) {
    auto v = py_to_qel_enum(obj);
    if (!v) raise_value_error(v.error());
    return *v;
}

Clause read_clause(PyObject* slice) {
    PyRef start = PyRef::checked(PyObject_GetAttrString(slice, "start"));
    PyRef stop = PyRef::checked(PyObject_GetAttrString(slice, "stop"));
    PyRef step = PyRef::checked(PyObject_GetAttrString(slice, "step"));
    if (step.get() != Py_None || start.get() == Py_None || stop.get() == Py_None)
        raise_value_error("Function method clauses must be `signature: implementation` without a slice step");
    const Any0_ patterns = converted(start.get());
    Array_ signature = patterns.narrow<Array_>() ? *patterns.narrow<Array_>() : mem::array_from_iter(std::span(&patterns, 1));
    if (signature.is_empty()) raise_value_error("Function method signatures must contain at least one argument pattern");
    const Any0_ implementation = converted(stop.get());
    if (!implementation.to_QelOp()) raise_value_error("Function method implementations must be represented lambdas or QelOps");
    if (auto names = function_lambda_argument_names(implementation); names && names->size() != signature.length())
        raise_value_error(fmt::format(
            "Function method signature has {} argument pattern(s), but its lambda declares {} parameter(s)",
            signature.length(), names->size()));
    return {signature, implementation};
}

Function_ function_from_literal_py(PyObject* literal) {
    std::vector<PyObject*> slices;
    if (PySlice_Check(literal)) {
        slices.push_back(literal);
    } else if (PyTuple_Check(literal)) {
        for (Py_ssize_t i = 0; i < PyTuple_Size(literal); ++i) {
            PyObject* item = PyTuple_GetItem(literal, i);
            if (!PySlice_Check(item)) raise_value_error("Function[...] requires `signature: implementation` method clauses");
            slices.push_back(item);
        }
    } else {
        raise_value_error("Function[...] requires `signature: implementation` method clauses");
    }
    std::vector<Clause> clauses;
    for (PyObject* s : slices) clauses.push_back(read_clause(s));
    if (clauses.empty()) raise_value_error("Function[...] requires at least one method clause");
    mem::ArrayMut_ methods = mem::ArrayMut(mem::Shelf::Default);
    for (const Clause& c : clauses) {
        const Dict_ method = mem::DictMut(mem::Shelf::Default)
                                 .insert(std::string_view("signature"), to_any0(c.signature))
                                 .insert(std::string_view("implementation"), c.implementation)
                                 .freeze();
        methods = std::move(methods).append(to_any0(method));
    }
    const Array_ table = std::move(methods).freeze();
    return function_new(mem::DictMut(mem::Shelf::Default).insert(std::string_view("methods"), to_any0(table)).freeze());
}

PyRef function_class_getitem(PyObject*, PyObject* args, PyObject* kwargs) {
    static constexpr const char* kParams[] = {"literal"};
    CallArguments a = bind_arguments("__class_getitem__", kParams, args, kwargs);
    return into_py(Any0_::from(function_from_literal_py(a[0])));
}

PyRef function_call(PyObject* self, PyObject* args, PyObject* kwargs) {
    auto a = converted_or_none(args);
    std::optional<Array_> array = a ? a->narrow<Array_>() : std::nullopt;
    if (!array) raise_value_error("could not convert Function arguments to Qel values");
    Dict_ dict = empty_dict();
    if (kwargs) {
        auto k = converted_or_none(kwargs);
        std::optional<Dict_> d = k ? k->narrow<Dict_>() : std::nullopt;
        if (!d) raise_value_error("could not convert Function keyword arguments to Qel values");
        dict = *d;
    }
    return settle(function_call_with_args_and_kwargs(layout_of<Function_>(self), *array, dict));
}

PyRef function_content_method(PyObject* self, PyObject*) {
    return into_py(qel_value_from_pointer_no_copy(layout_of<Function_>(self).ptr() + 2));
}

// ---- Lambda_ --------------------------------------------------------------------------------

PyRef lambda_new_slot(PyTypeObject* type, PyObject* args, PyObject* kwargs) {
    static constexpr const char* kParams[] = {"value"};
    CallArguments a = bind_arguments("Lambda_", kParams, args, kwargs);
    const Any0_ v = converted(a[0]);
    if (v.variant() == V::Lambda) return sp::new_object(type, v);
    if (has_token_of(v, "LambdaFunction")) return sp::new_object(type, Any0_::from(lambda_new(*v.to_Entity())));
    raise_value_error("Lambda(...) expects an ET.LambdaFunction or a source-available Python lambda");
}

PyRef lambda_call(PyObject* self, PyObject* args, PyObject* kwargs) {
    const CallValues c = call_values(args, kwargs, "Lambda");
    return settle(lambda_call_with_args_and_kwargs(layout_of<Lambda_>(self), c.args, c.kwargs));
}

// A copy of the wrapped entity.
PyRef entity_copy(PyObject* self, PyObject*) {
    return into_py(qel_value_from_pointer(*sp::value_of(self).ptr_to_data() + 2));
}

// ---- SimpleQelMethod_ -----------------------------------------------------------------------

PyRef simple_method_from_entity(PyTypeObject* type, const Any0_& entity) {
    auto m = simple_qel_method_new(*entity.to_Entity());
    if (!m) raise_value_error(m.error().pretty_print(0, false).first);
    return sp::new_object(type, Any0_::from(*m));
}

PyRef simple_method_new_slot(PyTypeObject* type, PyObject* args, PyObject* kwargs) {
    static const char* kParams[] = {"value", "ns", nullptr};
    PyObject* value = nullptr;
    PyObject* ns = nullptr;
    if (!PyArg_ParseTupleAndKeywords(args, kwargs, "O|O:SimpleQelMethod_", const_cast<char**>(kParams), &value, &ns))
        throw PythonErrorSet{};
    if (auto v = converted_or_none(value)) {
        if (v->variant() == V::SimpleQelMethod) return sp::new_object(type, *v);
        if (has_token_of(*v, "SimpleQelMethod")) return simple_method_from_entity(type, *v);
    }
    PyRef module = PyRef::checked(PyImport_ImportModule("qel.various"));
    PyRef author = PyRef::checked(PyObject_GetAttrString(module.get(), "parse_py_simple_qel_method"));
    PyRef authored = (ns && ns != Py_None)
                         ? PyRef::checked(PyObject_CallFunctionObjArgs(author.get(), value, ns, nullptr))
                         : PyRef::checked(PyObject_CallFunctionObjArgs(author.get(), value, nullptr));
    const Any0_ entity = converted(authored.get());
    if (!has_token_of(entity, "SimpleQelMethod"))
        raise_value_error("SimpleQelMethod authoring did not produce ET.SimpleQelMethod");
    return simple_method_from_entity(type, entity);
}

PyRef simple_method_call(PyObject* self, PyObject* args, PyObject* kwargs) {
    const CallValues c = call_values(args, kwargs, "SimpleQelMethod");
    return settle(simple_qel_method_call_or_pipeline_partial(layout_of<SimpleQelMethod_>(self), c.args, c.kwargs));
}

// ---- QelOpSymbolic_ -------------------------------------------------------------------------

PyRef symbolic_call(PyObject* self, PyObject* args, PyObject* kwargs) {
    if (kwargs) raise_value_error("QelOpSymbolic::__call__ does not accept keyword arguments");
    auto a = converted_or_none(args);
    std::optional<Array_> array = a ? a->narrow<Array_>() : std::nullopt;
    if (!array) raise_value_error("Error convertig 'args' in QelOpSymbolic::__call__");
    return settle(qel_op_symbolic_call_with_args(layout_of<QelOpSymbolic_>(self), *array));
}

// Only the right side: an op on the left makes a chain; any other value a lazy value, as for the
// ops named by UID.
PyRef symbolic_or(PyObject* left, PyObject* right) {
    if (!sp::is_instance_of(right, V::QelOpSymbolic)) return not_implemented();
    const QelOp_ op = *sp::value_of(right).to_QelOp();
    if (sp::is_instance_of(left, V::QelOpChain) || sp::is_instance_of(left, V::QelOpEmptyUID) ||
        sp::is_instance_of(left, V::QelOpSymbolic))
        return chain_object(cm::compose_qelops(*sp::value_of(left).to_QelOp(), op));
    auto value = converted_or_none(left);
    if (!value)
        raise_type_error("Invalid argument type passed to ' x | QelOpChain(op2)': x must be of type QelOpChain, QelOpEmptyUID");
    auto stage = cm::prepare_qelop_for_pipeline(op, empty_array(), empty_dict());
    if (!stage) raise_value_error(stage.error());
    if (auto lazy = value->as<LazyValue_>()) {
        auto combined = cm::combine_lazyval_qelopchain(*lazy, *stage);
        if (!combined) raise_value_error(combined.error());
        return into_py(Any0_::from(*combined));
    }
    if (value->to_QelOp()) return chain_object(cm::compose_qelops(*value->to_QelOp(), op));
    return into_py(Any0_::from(cm::combine_qelval_qelopchain(*value, *stage)));
}

PyRef symbolic_inner_value(PyObject* self, PyObject*) {
    return into_py(Any0_::from(qel_op_symbolic_expression(layout_of<QelOpSymbolic_>(self))));
}

}  // namespace

QEL_PY_CLASS(Function_, kit) {
    add_value_members<V::Function>(kit, "Function_(_content)\n--\n\n");
    kit.new_<&function_new_slot>().call<&function_call>().slot(Py_nb_or, entry_pointer<&callable_or<V::Function>>());
    add_bytes_methods<V::Function>(kit);
    kit.static_method<&function_class_getitem>("__class_getitem__", "__class_getitem__(literal)\n--\n\n")
        .method<&function_content_method>("content", "content($self)\n--\n\n");
}

QEL_PY_CLASS(Lambda_, kit) {
    add_value_members<V::Lambda>(kit, "Lambda_(value)\n--\n\n");
    kit.call<&lambda_call>().new_<&lambda_new_slot>().slot(Py_nb_or, entry_pointer<&callable_or<V::Lambda>>());
    add_bytes_methods<V::Lambda>(kit);
    kit.method<&entity_copy>("inner_value", "inner_value($self)\n--\n\n");
}

QEL_PY_CLASS(SimpleQelMethod_, kit) {
    add_value_members<V::SimpleQelMethod>(kit, "SimpleQelMethod_(value, ns=None)\n--\n\n");
    kit.call<&simple_method_call>()
        .new_<&simple_method_new_slot>()
        .slot(Py_nb_or, entry_pointer<&callable_or<V::SimpleQelMethod>>());
    add_bytes_methods<V::SimpleQelMethod>(kit);
    kit.method<&entity_copy>("inner_value", "inner_value($self)\n--\n\n");
}

QEL_PY_CLASS(QelOpSymbolic_, kit) {
    kit.doc("")
        .repr<&repr_slot>()
        .hash<&sp::hash>()
        .richcompare<&sp::encoding_equality_slot<V::QelOpSymbolic>>()
        .call<&symbolic_call>()
        .no_constructor()
        .slot(Py_nb_or, entry_pointer<&symbolic_or>());
    add_bytes_methods<V::QelOpSymbolic>(kit);
    kit.method<&symbolic_inner_value>("inner_value", "inner_value($self)\n--\n\n");
}

}  // namespace qel::python
