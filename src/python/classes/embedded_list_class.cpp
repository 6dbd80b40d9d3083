// EmbeddedList_: the type of a list held inside a graph, written EmbeddedList[T].
#include "python/classes/type_protocol.hpp"
#include "python/scalar_protocol.hpp"

namespace qel::python {

using layout_types::Any0_;
using layout_types::Any0Variant;
using layout_types::EmbeddedList_;
namespace tp = type_protocol;

namespace {

PyRef embedded_list_new(PyTypeObject* type, PyObject* args, PyObject* kwargs) {
    static constexpr const char* kParams[] = {"inner_type"};
    CallArguments a = bind_arguments("EmbeddedList_", kParams, args, kwargs);
    const layout_types::Type_ inner = tp::extract_type(a[0], "inner_type");
    return tp::new_object(type, Any0_::from(EmbeddedList_::new_(inner)));
}

PyRef inner_value(PyObject* self, PyObject*) {
    return into_py(layout_types::to_any0(tp::value_of(self).as<EmbeddedList_>()->inner_value()));
}

}  // namespace

QEL_PY_CLASS(EmbeddedList_, kit) {
    tp::add_type_class_protocol<EmbeddedList_, &scalar_protocol::from_bytes<Any0Variant::EmbeddedList>>(kit);
    kit.doc("EmbeddedList_(inner_type)\n--\n\n")
        .new_<&embedded_list_new>()
        .method<&inner_value>("inner_value", "inner_value($self)\n--\n\n");
}

}  // namespace qel::python
