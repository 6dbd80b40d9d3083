// PySlice_: a slice's three bounds kept as values, so that a slice can be stored and applied
// like any other value. Equal only to another slice of the same encoding.
#include "layout_types/py_slice.hpp"
#include "python/scalar_protocol.hpp"

namespace qel::python {

using layout_types::Any0_;
using layout_types::Any0Variant;
using layout_types::PySlice_;
namespace sp = scalar_protocol;

namespace {

PySlice_ slice_of(PyObject* self) { return *sp::value_of(self).as<PySlice_>(); }

PyRef slice_new(PyTypeObject* type, PyObject* args, PyObject* kwargs) {
    static constexpr const char* kParams[] = {"el0", "el1", "el2"};
    CallArguments a = bind_arguments("PySlice_", kParams, args, kwargs);
    const Any0_ start = extract_value(a[0]);
    const Any0_ stop = extract_value(a[1]);
    const Any0_ step = extract_value(a[2]);
    return sp::new_object(type, Any0_::from(PySlice_::new_(start, stop, step)));
}

PyRef slice_start(PyObject* self) { return into_py(slice_of(self).start()); }
PyRef slice_stop(PyObject* self) { return into_py(slice_of(self).stop()); }
PyRef slice_step(PyObject* self) { return into_py(slice_of(self).step()); }

// The array where it stands inside the slice: the object shares the slice's block.
PyRef slice_inner(PyObject* self, PyObject*) { return into_py(layout_types::to_any0(slice_of(self).inner())); }

PyRef slice_repr(PyObject* self) { return sp::str_object(slice_of(self).pretty_print().first); }

}  // namespace

QEL_PY_CLASS(PySlice_, kit) {
    sp::add_common_members<Any0Variant::PySlice>(kit, "PySlice_(el0, el1, el2)\n--\n\n");
    kit.new_<&slice_new>()
        .repr<&slice_repr>()
        .richcompare<&sp::encoding_equality_slot<Any0Variant::PySlice>>()
        .property<&slice_start>("start", nullptr)
        .property<&slice_stop>("stop", nullptr)
        .property<&slice_step>("step", nullptr)
        .method<&slice_inner>("inner", "inner($self)\n--\n\n");
}

}  // namespace qel::python
