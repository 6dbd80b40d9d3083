// UnionType_, IntersectionType_ and ComplementType_: the Python classes of the type algebra that
// the named types and ~T produce.
#include "kit/panic.hpp"
#include "python/classes/type_protocol.hpp"
#include "python/classes/union_type_call.hpp"
#include "python/scalar_protocol.hpp"

namespace qel::python {

using layout_types::Any0_;
using layout_types::Any0Variant;
namespace tp = type_protocol;

namespace type_protocol {

PyRef invert(PyObject* self) {
    auto t = value_of(self).to_Type();
    if (!t) qel::panic("called `Option::unwrap()` on a `None` value");
    return into_py(Any0_::from(layout_types::ComplementType_::new_(*t)));
}

}  // namespace type_protocol

namespace {

// Through the check every class's from_bytes shares: members and inner values must be types.
template <class L>
PyRef pointer_type_from_bytes(PyObject*, PyObject* args, PyObject* kwargs) {
    static constexpr const char* kParams[] = {"x"};
    CallArguments a = bind_arguments("from_bytes", kParams, args, kwargs);
    std::string_view x = a.bytes(0);
    auto v = scalar_protocol::checked_copy_of(L::kVariant, {reinterpret_cast<const std::uint8_t*>(x.data()), x.size()});
    if (!v) raise_value_error(v.error());
    return tp::new_object(value_class(L::kVariant), *v);
}

// The members of `v`, each a type, in iteration order.
template <class L>
PyRef member_array_type_new(PyTypeObject* type, PyObject* args, PyObject* kwargs) {
    static constexpr const char* kParams[] = {"v"};
    CallArguments a = bind_arguments(layout_types::kLayouts[static_cast<std::size_t>(L::kVariant)].name.data(),
                                     kParams, args, kwargs);
    auto values = py_iterable_to_vec_of_enum(a[0]);
    if (!values) raise_value_error(values.error());
    auto types = layout_types::values_to_types(*values);
    if (!types) raise_value_error(types.error());
    return tp::new_object(type, Any0_::from(L::new_(types->data(), types->size())));
}

// The member array, in whichever array form it is stored.
PyRef absorbed(PyObject* self, PyObject*) {
    const std::uint8_t* p = *tp::value_of(self).ptr_to_data();
    Any0_ array = layout_types::qel_value_from_pointer(p + 1);
    if (!array.narrow<layout_types::Array_>()) qel::panic("called `Option::unwrap()` on a `None` value");
    return into_py(array);
}

PyRef complement_new(PyTypeObject* type, PyObject* args, PyObject* kwargs) {
    static constexpr const char* kParams[] = {"inner_type"};
    CallArguments a = bind_arguments("ComplementType_", kParams, args, kwargs);
    Any0_ v = extract_value(a[0]);
    auto t = v.to_Type();
    if (!t) raise_value_error("ComplementType.new called with a non-Type argument");
    return tp::new_object(type, Any0_::from(layout_types::ComplementType_::new_(*t)));
}

PyRef inner_type(PyObject* self, PyObject*) {
    const std::uint8_t* p = *tp::value_of(self).ptr_to_data();
    Any0_ inner = layout_types::qel_value_from_pointer(p + 2);
    if (!inner.to_Type()) qel::panic("called `Option::unwrap()` on a `None` value");
    return into_py(inner);
}

template <class L>
void type_class(ClassKit& kit) {
    tp::add_type_class_protocol<L, &pointer_type_from_bytes<L>>(kit);
}

}  // namespace

QEL_PY_CLASS(UnionType_, kit) {
    type_class<layout_types::UnionType_>(kit);
    kit.doc("UnionType_(v)\n--\n\n")
        .new_<&member_array_type_new<layout_types::UnionType_>>()
        .call<&union_type_call::union_call>()
        .getitem<&union_type_call::union_getitem>()
        .method<&absorbed>("absorbed", "absorbed($self)\n--\n\n");
}

QEL_PY_CLASS(IntersectionType_, kit) {
    type_class<layout_types::IntersectionType_>(kit);
    kit.doc("IntersectionType_(v)\n--\n\n")
        .new_<&member_array_type_new<layout_types::IntersectionType_>>()
        .method<&absorbed>("absorbed", "absorbed($self)\n--\n\n");
}

QEL_PY_CLASS(ComplementType_, kit) {
    type_class<layout_types::ComplementType_>(kit);
    kit.doc("ComplementType_(inner_type)\n--\n\n")
        .new_<&complement_new>()
        .method<&inner_type>("inner_type", "inner_type($self)\n--\n\n");
}

}  // namespace qel::python
