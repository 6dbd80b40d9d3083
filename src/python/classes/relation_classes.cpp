// Relation types, relations and relation triple types as Python classes: RelationType_ (built
// from a snake_case name; "~" the complement type, subscript with two types a triple type), the
// three relation classes and the three triple-type classes with their element accessors and the
// unary "+"/"-" that mark a relation or triple type for addition or removal.
#include <cstring>
#include <string>

#include <fmt/format.h>

#include "fx/type_store_manager/type_names.hpp"
#include "layout_types/any0.hpp"
#include "python/classes/identity_protocol.hpp"

namespace qel::python {
namespace {

using layout_types::Any0_;
using layout_types::Any0Variant;
using layout_types::RelationType_;
using identity_protocol::Compare;
using scalar_protocol::str_object;
using scalar_protocol::value_of;

template <class L>
L held(PyObject* self) {
    return *value_of(self).as<L>();
}

Any0_ converted(PyObject* obj) {
    auto v = py_to_qel_enum(obj);
    if (!v) raise_value_error(v.error());
    return *v;
}

// RelationType_

PyRef relation_type_new(PyTypeObject* type, PyObject* args, PyObject* kwargs) {
    static constexpr const char* kParams[] = {"relation_type_name"};
    CallArguments a = bind_arguments("RelationType_", kParams, args, kwargs);
    auto t = RelationType_::new_(a.str(0));
    if (!t) raise_value_error(t.error());
    return scalar_protocol::new_object(type, Any0_::from(*t));
}

// rt[a, b]: the triple type from a to b. Python hands a single key over unchanged, so anything
// but a tuple is one argument too few and of the wrong kind.
PyRef relation_type_subscript(PyObject* self, PyObject* key) {
    PyObject* args = argument_instance(key, &PyTuple_Type, "args");
    const Py_ssize_t n = PyTuple_Size(args);
    if (n != 2) {
        PyRef shown = PyRef::checked(PyObject_Repr(args));
        const char* text = PyUnicode_AsUTF8AndSize(shown.get(), nullptr);
        if (!text) throw PythonErrorSet{};
        raise_value_error(fmt::format("Incorrect number of arguments: Expected exactly 2 arguments when calling "
                                      "`RT.some_rel_type[T1, T2]`, but got {} instead. You provided {}.",
                                      n, text));
    }
    const Any0_ src_type = converted(PyTuple_GetItem(args, 0));
    const Any0_ trg_type = converted(PyTuple_GetItem(args, 1));
    return into_py(Any0_::from(layout_types::RelationTripleType_::new_(held<RelationType_>(self), src_type, trg_type)));
}

// The six relation classes

template <class L>
PyRef relation_new(PyTypeObject* type, PyObject* args, PyObject* kwargs, const char* name,
                   std::span<const char* const> params) {
    CallArguments a = bind_arguments(name, params, args, kwargs);
    const RelationType_ rt = held<RelationType_>(a.instance(0, value_class(Any0Variant::RelationType)));
    const Any0_ first = converted(a[1]);
    const Any0_ second = converted(a[2]);
    return scalar_protocol::new_object(type, Any0_::from(L::new_(rt, first, second)));
}

template <class L>
PyRef instance_new(PyTypeObject* type, PyObject* args, PyObject* kwargs) {
    static constexpr const char* kParams[] = {"rt", "src", "trg"};
    return relation_new<L>(type, args, kwargs, type_name(type).c_str(), kParams);
}

template <class L>
PyRef triple_type_new(PyTypeObject* type, PyObject* args, PyObject* kwargs) {
    static constexpr const char* kParams[] = {"rt", "src_type", "trg_type"};
    return relation_new<L>(type, args, kwargs, type_name(type).c_str(), kParams);
}

template <class L> PyRef rel_src(PyObject* self, PyObject*) { return into_py(held<L>(self).src()); }
template <class L> PyRef rel_trg(PyObject* self, PyObject*) { return into_py(held<L>(self).trg()); }
template <class L> PyRef rel_src_type(PyObject* self, PyObject*) { return into_py(held<L>(self).src_type()); }
template <class L> PyRef rel_trg_type(PyObject* self, PyObject*) { return into_py(held<L>(self).trg_type()); }

template <class L>
PyRef rel_relation_type(PyObject* self, PyObject*) {
    return into_py(Any0_::from(held<L>(self).relation_type()));
}

template <class L>
PyRef rel_relation_type_name(PyObject* self, PyObject*) {
    const RelationType_ rt = held<L>(self).relation_type();
    fx::type_store_manager::RelationTypeToken token;
    std::memcpy(token.data(), rt.bytes.data() + 1, 5);
    return str_object(fx::type_store_manager::get_relation_name_from_encoding(token));
}

PyRef instance_positive(PyObject* self) {
    return into_py(Any0_::from(held<layout_types::RelationInstance_>(self).to_plus_relation_instance()));
}
PyRef instance_negative(PyObject* self) {
    return into_py(Any0_::from(held<layout_types::RelationInstance_>(self).to_minus_relation_instance()));
}
PyRef triple_positive(PyObject* self) {
    return into_py(Any0_::from(held<layout_types::RelationTripleType_>(self).to_plus_relation_triple_type()));
}
PyRef triple_negative(PyObject* self) {
    return into_py(Any0_::from(held<layout_types::RelationTripleType_>(self).to_minus_relation_triple_type()));
}

template <Any0Variant V, class L>
void add_instance_class(ClassKit& kit, const char* doc) {
    identity_protocol::add_identity_protocol<V, Compare::Bytes>(kit, doc);
    kit.template method<&rel_src<L>>("src", "src($self)\n--\n\n")
        .template method<&rel_trg<L>>("trg", "trg($self)\n--\n\n")
        .template method<&rel_relation_type<L>>("relation_type", "relation_type($self)\n--\n\n")
        .template method<&rel_relation_type_name<L>>("relation_type_name", "relation_type_name($self)\n--\n\n")
        .template new_<&instance_new<L>>();
}

template <Any0Variant V, class L>
void add_triple_type_class(ClassKit& kit, const char* doc) {
    identity_protocol::add_identity_protocol<V, Compare::Bytes>(kit, doc);
    kit.template method<&rel_src_type<L>>("src_type", "src_type($self)\n--\n\n")
        .template method<&rel_trg_type<L>>("trg_type", "trg_type($self)\n--\n\n")
        .template method<&rel_relation_type<L>>("relation_type", "relation_type($self)\n--\n\n")
        .template method<&rel_relation_type_name<L>>("relation_type_name", "relation_type_name($self)\n--\n\n")
        .template new_<&triple_type_new<L>>()
        .slot(Py_nb_invert, entry_pointer<&type_protocol::invert>());
}

}  // namespace

QEL_PY_CLASS(RelationType_, kit) {
    identity_protocol::add_identity_protocol<Any0Variant::RelationType, Compare::Bytes>(
        kit, "RelationType_(relation_type_name)\n--\n\n");
    kit.new_<&relation_type_new>()
        .getitem<&relation_type_subscript>()
        .slot(Py_nb_invert, entry_pointer<&type_protocol::invert>());
}

QEL_PY_CLASS(RelationInstance_, kit) {
    add_instance_class<Any0Variant::RelationInstance, layout_types::RelationInstance_>(
        kit, "RelationInstance_(rt, src, trg)\n--\n\n");
    kit.slot(Py_nb_positive, entry_pointer<&instance_positive>())
        .slot(Py_nb_negative, entry_pointer<&instance_negative>());
}
QEL_PY_CLASS(PlusRelationInstance_, kit) {
    add_instance_class<Any0Variant::PlusRelationInstance, layout_types::PlusRelationInstance_>(
        kit, "PlusRelationInstance_(rt, src, trg)\n--\n\n");
}
QEL_PY_CLASS(MinusRelationInstance_, kit) {
    add_instance_class<Any0Variant::MinusRelationInstance, layout_types::MinusRelationInstance_>(
        kit, "MinusRelationInstance_(rt, src, trg)\n--\n\n");
}

QEL_PY_CLASS(RelationTripleType_, kit) {
    add_triple_type_class<Any0Variant::RelationTripleType, layout_types::RelationTripleType_>(
        kit, "RelationTripleType_(rt, src_type, trg_type)\n--\n\n");
    kit.slot(Py_nb_positive, entry_pointer<&triple_positive>())
        .slot(Py_nb_negative, entry_pointer<&triple_negative>());
}
QEL_PY_CLASS(PlusRelationTripleType_, kit) {
    add_triple_type_class<Any0Variant::PlusRelationTripleType, layout_types::PlusRelationTripleType_>(
        kit, "PlusRelationTripleType_(rt, src_type, trg_type)\n--\n\n");
}
QEL_PY_CLASS(MinusRelationTripleType_, kit) {
    add_triple_type_class<Any0Variant::MinusRelationTripleType, layout_types::MinusRelationTripleType_>(
        kit, "MinusRelationTripleType_(rt, src_type, trg_type)\n--\n\n");
}

}  // namespace qel::python
