// Annotation_, AnnotatedType_ and ImplicitType_. A type `@` an annotation makes an annotated
// type; the implicit type is a placeholder whose layout is not defined, so it is held as the
// bytes given and everything that needs its size stops.
#include <cstring>

#include "python/classes/type_protocol.hpp"
#include "python/scalar_protocol.hpp"
#include "various/memory/owned_bytes.hpp"

namespace qel::python {

using layout_types::Any0_;
using layout_types::Any0Variant;
namespace lt = layout_types;
namespace sp = scalar_protocol;
namespace tp = type_protocol;

namespace {

// ---- Annotation_ -----------------------------------------------------------------------------

lt::Annotation_ annotation_of(PyObject* self) { return *sp::value_of(self).as<lt::Annotation_>(); }

PyRef annotation_new(PyTypeObject* type, PyObject* args, PyObject* kwargs) {
    static constexpr const char* kParams[] = {"annotation_type", "inner_value"};
    CallArguments a = bind_arguments("Annotation_", kParams, args, kwargs);
    PyObject* kind = a.instance(0, value_class(Any0Variant::EntityType));
    const lt::EntityType_ entity_type = *sp::value_of(kind).as<lt::EntityType_>();
    auto value = py_to_qel_enum(a[1]);
    if (!value) raise_value_error(value.error());
    return sp::new_object(type, Any0_::from(lt::Annotation_::new_(entity_type, *value)));
}

PyRef annotation_type(PyObject* self, PyObject*) { return into_py(Any0_::from(annotation_of(self).annotation_type())); }

PyRef annotation_inner_value(PyObject* self, PyObject*) {
    return into_py(lt::qel_value_from_pointer(annotation_of(self).ptr() + 6));
}

// T @ annotation. The slot serves both sides of `@`: only an annotation on the right makes an
// annotated type; anything else is left to the interpreter.
PyRef annotation_matmul(PyObject* left, PyObject* right) {
    if (!sp::is_instance_of(right, Any0Variant::Annotation)) return not_implemented();
    constexpr const char* kNotAType = "💥 Expected an operator to be used on the lhs with @Annotation_(...)";
    auto value = py_to_qel_enum(left);
    if (!value) raise_value_error(kNotAType);
    auto type = value->to_Type();
    if (!type) raise_value_error(kNotAType);
    return into_py(Any0_::from(lt::AnnotatedType_::new_(*type, annotation_of(right))));
}

// ---- AnnotatedType_ --------------------------------------------------------------------------

lt::AnnotatedType_ annotated_of(PyObject* self) { return *sp::value_of(self).as<lt::AnnotatedType_>(); }

PyRef annotated_inner_type(PyObject* self, PyObject*) {
    return into_py(lt::qel_value_from_pointer(annotated_of(self).ptr() + 10));
}

PyRef annotated_annotation(PyObject* self, PyObject*) {
    const Any0_ in_place = annotated_of(self).annotation_no_copy();
    return into_py(lt::qel_value_from_pointer(in_place.to_bytes().data()));
}

// ---- ImplicitType_ ---------------------------------------------------------------------------

// The bytes are kept as given: the layout does not say where the value ends.
PyRef implicit_from_bytes(PyObject*, PyObject* args, PyObject* kwargs) {
    static constexpr const char* kParams[] = {"x"};
    CallArguments a = bind_arguments("from_bytes", kParams, args, kwargs);
    const std::string_view x = a.bytes(0);
    if (x.empty() || static_cast<std::uint8_t>(x[0]) != static_cast<std::uint8_t>(lt::HeaderCode::ImplicitType))
        raise_value_error("the bytes do not begin with the header of an ImplicitType_");
    PyTypeObject* type = value_class(Any0Variant::ImplicitType);
    auto alloc = reinterpret_cast<allocfunc>(PyType_GetSlot(type, Py_tp_alloc));
    PyRef obj = PyRef::steal(alloc(type, 0));
    if (!obj) throw PythonErrorSet{};
    const various::memory::OwnedValue owned = various::memory::own_written_value(
        x.size(), [&](std::uint8_t* data) { std::memcpy(data, x.data(), x.size()); });
    auto* v = reinterpret_cast<ValueObject*>(obj.get());
    v->value = owned.value;
    v->owner = owned.owner;
    return obj;
}

PyRef implicit_unsized(PyObject*, PyObject*) { not_yet_implemented(); }
PyRef implicit_repr(PyObject*) { not_yet_implemented(); }
Py_hash_t implicit_hash(PyObject*) { not_yet_implemented(); }

// Equal handles are the same value whatever its size; telling two different ones apart would
// need the layout.
PyRef implicit_richcompare(PyObject* self, PyObject* other, int op) {
    if ((op != Py_EQ && op != Py_NE) || !sp::is_instance_of(other, Any0Variant::ImplicitType)) return not_implemented();
    const Any0_ &a = sp::value_of(self), &b = sp::value_of(other);
    if (std::memcmp(a.handle.data(), b.handle.data(), a.handle.size()) != 0) not_yet_implemented();
    return PyRef::borrow(op == Py_EQ ? Py_True : Py_False);
}

}  // namespace

QEL_PY_CLASS(Annotation_, kit) {
    tp::add_type_class_members<lt::Annotation_, &sp::from_bytes<Any0Variant::Annotation>>(kit);
    kit.doc("Annotation_(annotation_type, inner_value)\n--\n\n")
        .new_<&annotation_new>()
        .slot(Py_nb_matrix_multiply, entry_pointer<&annotation_matmul>())
        .method<&annotation_type>("annotation_type", "annotation_type($self)\n--\n\n")
        .method<&annotation_inner_value>("inner_value", "inner_value($self)\n--\n\n");
}

QEL_PY_CLASS(AnnotatedType_, kit) {
    tp::add_type_class_members<lt::AnnotatedType_, &sp::from_bytes<Any0Variant::AnnotatedType>>(kit);
    kit.no_constructor()
        .method<&annotated_inner_type>("inner_type", "inner_type($self)\n--\n\n")
        .method<&annotated_annotation>("annotation", "annotation($self)\n--\n\n");
}

QEL_PY_CLASS(ImplicitType_, kit) {
    kit.basic_size(sizeof(ValueObject))
        .no_constructor()
        .repr<&implicit_repr>()
        .hash<&implicit_hash>()
        .richcompare<&implicit_richcompare>()
        .method<&implicit_unsized>("size", "size($self)\n--\n\n")
        .method<&implicit_unsized>("to_bytes", "to_bytes($self)\n--\n\n")
        .static_method<&implicit_from_bytes>("from_bytes", "from_bytes(x)\n--\n\n");
}

}  // namespace qel::python
