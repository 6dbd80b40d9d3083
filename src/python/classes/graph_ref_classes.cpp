// GraphRef_ and GraphRef2_ as Python sees them. A GraphRef_ names one atom of a graph in the
// graph store; reading an attribute the class does not have reads a field of the referenced
// entity in that graph ("name" one value, "name_" all of them). A GraphRef2_ names an entity of
// a graph database at one transaction.
#include <fmt/format.h>

#include <cstring>

#include "layout_types/graph1.hpp"
#include "layout_types/graph_store.hpp"
#include "layout_types/uids.hpp"
#include "python/arguments.hpp"
#include "python/class_kit.hpp"
#include "python/conversion.hpp"
#include "python/scalar_protocol.hpp"
#include "python/table_protocol.hpp"
#include "various/memory/builders.hpp"
#include "various/memory/error_builder.hpp"

namespace qel::python {

using namespace layout_types;
namespace sp = scalar_protocol;
namespace mem = various::memory;

namespace {

GraphRef_ ref_of(PyObject* self) { return *sp::value_of(self).as<GraphRef_>(); }

PyRef value_repr(PyObject* self) { return sp::str_object(sp::value_of(self).repr()); }

PyRef ref_offset(PyObject* self, PyObject*) {
    return PyRef::checked(PyLong_FromUnsignedLongLong(graph_ref_offset(ref_of(self))));
}

PyRef ref_partial_hash(PyObject* self, PyObject*) {
    const auto h = graph_ref_hash(ref_of(self));
    return sp::str_object(to_hex(h.data(), h.size()));
}

// A reference to a value node becomes the value; entities, relations and UID entities stay
// references. A graph that is not in the store answers the "GraphNotLoaded" error value.
Any0_ deref_for_value_nodes(const GraphRef_& ref) {
    auto graph = load_graph(graph_ref_hash(ref));
    const Offset offset = graph_ref_offset(ref);
    if (!graph || !is_atom_start(graph->ptr(), offset)) {
        const std::string what = fmt::format("Graph not loaded in {}", Any0_::from(ref).repr());
        return Any0_::from(mem::build_error_without_uid("GraphNotLoaded", "what", what));
    }
    const GRef node{graph->ptr(), offset};
    const std::uint8_t code = node.code();
    if (code == static_cast<std::uint8_t>(GraphBlockHeaderCode::LocalEntityBlock) ||
        code == static_cast<std::uint8_t>(GraphBlockHeaderCode::RelationBlock) ||
        code == static_cast<std::uint8_t>(GraphBlockHeaderCode::UidEntityBlock))
        return Any0_::from(ref);
    return node.semantic_view();
}

PyRef ref_getattro(PyObject* self, PyObject* name) {
    PyObject* found = PyObject_GenericGetAttr(self, name);
    if (found) return PyRef::steal(found);
    if (!PyErr_ExceptionMatches(PyExc_AttributeError)) throw PythonErrorSet{};
    PyErr_Clear();
    const std::string_view n = argument_str(name, "field_name");
    if (n == "_ipython_canary_method_should_not_exist_")
        raise(PyExc_NotImplementedError, "IPython canary method not implemented");
    const GraphRef_ ref = ref_of(self);
    if (!n.empty() && n.back() == '_') {
        auto refs = fields(ref, n.substr(0, n.size() - 1));
        if (!refs) qel::panic(refs.error());
        std::vector<Any0_> values;
        values.reserve(refs->size());
        for (const GraphRef_& r : *refs) values.push_back(deref_for_value_nodes(r));
        return into_py(to_any0(mem::array_from_iter(values)));
    }
    if (auto r = field(ref, n)) return into_py(deref_for_value_nodes(*r));
    const std::string what = fmt::format("No single field '{}' on {}", n, Any0_::from(ref).repr());
    PyRef error = into_py(Any0_::from(mem::build_error_without_uid("FieldNotFound", "what", what)));
    PyErr_SetObject(PyExc_ValueError, error.get());
    throw PythonErrorSet{};
}

// GraphRef2_

GraphRef2_ ref2_of(PyObject* self) { return *sp::value_of(self).as<GraphRef2_>(); }

// (entity_local_name, *, db, tx, additional=None)
struct Ref2Arguments {
    PyObject* entity_local_name = nullptr;
    PyObject* db = nullptr;
    PyObject* tx = nullptr;
    PyObject* additional = nullptr;
};

Ref2Arguments bind_ref2_arguments(PyObject* args, PyObject* kwargs) {
    Ref2Arguments a;
    const Py_ssize_t n = PyTuple_Size(args);
    if (n > 1)
        raise(PyExc_TypeError, fmt::format("GraphRef2_() takes 1 positional argument but {} were given", n).c_str());
    if (n == 1) a.entity_local_name = PyTuple_GetItem(args, 0);
    PyObject *k = nullptr, *v = nullptr;
    Py_ssize_t pos = 0;
    while (kwargs && PyDict_Next(kwargs, &pos, &k, &v)) {
        const char* name = PyUnicode_Check(k) ? PyUnicode_AsUTF8AndSize(k, nullptr) : nullptr;
        if (!name) raise(PyExc_TypeError, "keywords must be strings");
        const std::string_view s = name;
        PyObject** slot = s == "entity_local_name" ? &a.entity_local_name
                          : s == "db"              ? &a.db
                          : s == "tx"              ? &a.tx
                          : s == "additional"      ? &a.additional
                                                   : nullptr;
        if (!slot)
            raise(PyExc_TypeError, fmt::format("GraphRef2_() got an unexpected keyword argument '{}'", s).c_str());
        if (*slot)
            raise(PyExc_TypeError, fmt::format("GraphRef2_() got multiple values for argument '{}'", s).c_str());
        *slot = v;
    }
    for (auto [p, name] : {std::pair{a.entity_local_name, "entity_local_name"}, {a.db, "db"}, {a.tx, "tx"}})
        if (!p) raise(PyExc_TypeError, fmt::format("GraphRef2_() missing required argument '{}'", name).c_str());
    return a;
}

[[noreturn]] void refuse(const char* what) { raise_value_error(std::string("GraphRef2 constructor: ") + what); }

PyRef ref2_new(PyTypeObject* type, PyObject* args, PyObject* kwargs) {
    const Ref2Arguments a = bind_ref2_arguments(args, kwargs);
    const EntityLocalName_ eln =
        *sp::value_of(argument_instance(a.entity_local_name, value_class(Any0Variant::EntityLocalName), "entity_local_name"))
             .as<EntityLocalName_>();
    const std::string_view db = argument_str(a.db, "db");
    const TX_ tx = *sp::value_of(argument_instance(a.tx, value_class(Any0Variant::TX), "tx")).as<TX_>();
    std::optional<Any0_> additional;
    if (a.additional && a.additional != Py_None) {
        auto v = py_to_qel_enum(a.additional);
        if (!v) raise_value_error(v.error());
        additional = *v;
    }
    auto uid = PlatonicUID_::new_(db);
    if (!uid) raise_value_error(uid.error());
    const EntityType_ entity_type = eln._entity_type();
    const auto name = eln._local_name().narrow<Int_>();
    if (!name) refuse("EntityLocalName local_name must be a non-negative integer");
    const auto index = name->to_i64();
    if (!index) refuse("entity_node_index too large for i64");
    if (*index < 0) refuse("entity_node_index must be a non-negative integer");
    // The node index field holds 48 bits: a larger index would name another node.
    if (static_cast<std::uint64_t>(*index) >> 48) refuse("entity_node_index does not fit 48 bits");
    return sp::new_object(type, Any0_::from(new_graph_ref2(static_cast<std::uint64_t>(*index), uid->bytes, tx,
                                                           entity_type, additional)));
}

PyRef ref2_db_uid(PyObject* self, PyObject*) {
    const auto uid = graph_ref2_db_uid(ref2_of(self));
    return sp::str_object("\xF0\x9F\x8D\x83-" + to_hex(uid.data(), uid.size()));
}

PyRef ref2_entity_type(PyObject* self, PyObject*) { return into_py(Any0_::from(graph_ref2_entity_type(ref2_of(self)))); }

PyRef ref2_entity_node_index(PyObject* self, PyObject*) {
    return PyRef::checked(PyLong_FromUnsignedLongLong(graph_ref2_entity_node_index(ref2_of(self))));
}

PyRef ref2_tx(PyObject* self, PyObject*) { return into_py(Any0_::from(graph_ref2_tx(ref2_of(self)))); }

PyRef ref2_additional(PyObject* self, PyObject*) {
    auto v = graph_ref2_additional(ref2_of(self));
    if (!v) qel::panic("GraphRef2_ additional value: " + v.error());
    return into_py(*v);
}

}  // namespace

QEL_PY_CLASS(GraphRef_, kit) {
    table_protocol::add<Any0Variant::GraphRef>(kit, "GraphRef_", nullptr);
    kit.no_constructor()
        .repr<&value_repr>()
        .slot(Py_tp_getattro, entry_pointer<&ref_getattro>())
        .method<&ref_offset>("_offset", "_offset($self)\n--\n\n")
        .method<&ref_partial_hash>("_graph_partial_hash", "_graph_partial_hash($self)\n--\n\n");
}

QEL_PY_CLASS(GraphRef2_, kit) {
    table_protocol::add<Any0Variant::GraphRef2>(kit, "GraphRef2_", "(entity_local_name, *, db, tx, additional=None)");
    kit.new_<&ref2_new>()
        .repr<&value_repr>()
        .method<&ref2_db_uid>("__db_uid", "__db_uid($self)\n--\n\n")
        .method<&ref2_entity_type>("__entity_type", "__entity_type($self)\n--\n\n")
        .method<&ref2_entity_node_index>("__entity_node_index", "__entity_node_index($self)\n--\n\n")
        .method<&ref2_tx>("__tx", "__tx($self)\n--\n\n")
        .method<&ref2_additional>("__additional", "__additional($self)\n--\n\n");
}

}  // namespace qel::python
