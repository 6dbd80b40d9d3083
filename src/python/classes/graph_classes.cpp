// Graph2_, the second graph layout as Python sees it: values come from the system or from
// bytes; the class reads only the value header (its total size), never the blocks. And
// RefinedGraphType_, the schema type Graph[...], whose values come from subscripts, inference
// and bytes.
#include "layout_types/array_iterators.hpp"
#include "python/classes/type_protocol.hpp"
#include "python/scalar_protocol.hpp"
#include "python/table_protocol.hpp"

namespace qel::python {

using layout_types::Any0Variant;
namespace sp = scalar_protocol;

namespace {

PyRef graph2_repr(PyObject* self) { return sp::str_object(sp::value_of(self).repr()); }

layout_types::RefinedGraphType_ graph_type_of(PyObject* self) {
    return *sp::value_of(self).as<layout_types::RefinedGraphType_>();
}

PyRef graph_type_is_open_ended(PyObject* self, PyObject*) {
    return PyRef::borrow(graph_type_of(self).is_open_ended() ? Py_True : Py_False);
}

PyRef graph_type_entity_schemas(PyObject* self, PyObject*) {
    return into_py(layout_types::to_any0(graph_type_of(self).entity_schemas()));
}

}  // namespace

// The table and graph classes' protocol; no constructor, so no signature and no documentation.
QEL_PY_CLASS(Graph2_, kit) {
    table_protocol::add<Any0Variant::Graph2>(kit, "Graph2_", nullptr);
    kit.no_constructor().repr<&graph2_repr>();
}

// No complement: the class offers the protocol's members without `~`.
QEL_PY_CLASS(RefinedGraphType_, kit) {
    type_protocol::add_type_class_members<layout_types::RefinedGraphType_, &sp::from_bytes<Any0Variant::RefinedGraphType>>(kit);
    kit.no_constructor()
        .method<&graph_type_is_open_ended>("is_open_ended", "is_open_ended($self)\n--\n\n")
        .method<&graph_type_entity_schemas>("entity_schemas", "entity_schemas($self)\n--\n\n");
}

}  // namespace qel::python
