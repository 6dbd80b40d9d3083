// Graph2_, the second graph layout as Python sees it: values come from the system or from
// bytes; the class reads only the value header (its total size), never the blocks.
#include "python/scalar_protocol.hpp"

namespace qel::python {

using layout_types::Any0Variant;
namespace sp = scalar_protocol;

namespace {

PyRef graph2_repr(PyObject* self) { return sp::str_object(sp::value_of(self).repr()); }

}  // namespace

QEL_PY_CLASS(Graph2_, kit) {
    sp::add_common_members<Any0Variant::Graph2>(kit, "Graph2_\n--\n\n");
    kit.no_constructor()
        .repr<&graph2_repr>()
        .richcompare<&sp::encoding_equality_slot<Any0Variant::Graph2>>();
}

}  // namespace qel::python
