// The refined type classes: Array[T], Set[T], Dict[K, V], tuples, options, results, one-of, the
// refined entity, error and effect types and the field-typed dicts, each with the type protocol.
#include <string>

#include "kit/panic.hpp"
#include "layout_types/any0.hpp"
#include "python/classes/type_protocol.hpp"
#include "python/scalar_protocol.hpp"
#include "various/memory/builders.hpp"

namespace qel::python {

using layout_types::Any0_;
using layout_types::Any0Variant;
namespace lt = layout_types;
namespace tp = type_protocol;
namespace sp = scalar_protocol;

namespace {

const std::uint8_t* encoding_of(PyObject* self) { return sp::value_of(self).to_bytes().data(); }

// The value that starts `offset` bytes into the encoding, copied onto the shelf, as a Python object.
PyRef value_after(PyObject* self, std::size_t offset) {
    return into_py(lt::qel_value_from_pointer(encoding_of(self) + offset));
}

// The same for a value that must be a type.
PyRef type_after(PyObject* self, std::size_t offset) {
    Any0_ inner = lt::qel_value_from_pointer(encoding_of(self) + offset);
    if (!inner.to_Type()) qel::panic("called `Option::unwrap()` on a `None` value");
    return into_py(inner);
}

PyRef inner_value(PyObject* self, PyObject*) { return type_after(self, 2); }

template <class L>
const char* class_name() {
    static const std::string name = std::string(lt::kLayouts[static_cast<std::size_t>(L::kVariant)].name) + "_";
    return name.c_str();
}

// Classes whose values come only from subscripts, inference and bytes.
template <class L>
PyRef no_constructor(PyTypeObject*, PyObject*, PyObject*) {
    raise(PyExc_TypeError, ("No constructor defined for " + std::string(class_name<L>())).c_str());
}

// Bare types hold their two bytes inline: from_bytes keeps the first two bytes as given.
template <class L>
PyRef bare_from_bytes(PyObject*, PyObject* args, PyObject* kwargs) {
    static constexpr const char* kParams[] = {"x"};
    CallArguments a = bind_arguments("from_bytes", kParams, args, kwargs);
    std::string_view x = a.bytes(0);
    if (x.size() < 2) raise_value_error(std::string(class_name<L>()) + " needs 2 bytes, received " + std::to_string(x.size()));
    L bare;
    std::memcpy(bare.bytes.data(), x.data(), 2);
    return into_py(Any0_::from(bare));
}

template <class L>
PyRef bare_new(PyTypeObject* type, PyObject* args, PyObject* kwargs) {
    bind_arguments(class_name<L>(), std::span<const char* const>{}, args, kwargs);
    return sp::new_object(type, Any0_::from(L::new_()));
}

// A constructor of one type argument, `inner_type`, written by L::new_.
template <class L>
PyRef one_type_new(PyTypeObject* type, PyObject* args, PyObject* kwargs) {
    static constexpr const char* kParams[] = {"inner_type"};
    CallArguments a = bind_arguments(class_name<L>(), kParams, args, kwargs);
    return sp::new_object(type, Any0_::from(L::new_(tp::extract_type(a[0], "inner_type"))));
}

// Option[T] and Result[T].
template <class Refined>
PyRef one_type_subscript(PyObject*, PyObject* key) {
    return into_py(Any0_::from(Refined::new_(tp::extract_type(key, "inner_type"))));
}

PyRef dict_a_new(PyTypeObject* type, PyObject* args, PyObject* kwargs) {
    static constexpr const char* kParams[] = {"key_type", "value_type"};
    CallArguments a = bind_arguments("RefinedDictA_", kParams, args, kwargs);
    lt::Type_ key = tp::extract_type(a[0], "key_type");
    lt::Type_ value = tp::extract_type(a[1], "value_type");
    return sp::new_object(type, Any0_::from(lt::RefinedDictA_::new_(key, value)));
}

PyRef dict_a_key_type(PyObject* self, PyObject*) {
    return into_py(lt::to_any0(sp::value_of(self).as<lt::RefinedDictA_>()->key_value_types().first));
}

PyRef dict_a_value_type(PyObject* self, PyObject*) {
    return into_py(lt::to_any0(sp::value_of(self).as<lt::RefinedDictA_>()->key_value_types().second));
}

PyRef tuple_from_array(PyTypeObject* type, const lt::Array_& members) {
    auto t = lt::RefinedTuple_::new_(members);
    if (!t) raise_value_error(t.error());
    return sp::new_object(type, Any0_::from(*t));
}

PyRef refined_tuple_new(PyTypeObject* type, PyObject* args, PyObject* kwargs) {
    static constexpr const char* kParams[] = {"element_types"};
    CallArguments a = bind_arguments("RefinedTuple_", kParams, args, kwargs);
    Any0_ v = extract_value(a[0]);
    if (v.variant() != Any0Variant::Array1 && v.variant() != Any0Variant::Array2)
        raise_value_error("The input value is not an Array.");
    return tuple_from_array(type, *v.narrow<lt::Array_>());
}

// Tuple[T] holds the one-element array of T; Tuple[T1, T2, ...] (an array) holds that array.
PyRef tuple_subscript(PyObject*, PyObject* key) {
    Any0_ v = extract_value(key);
    PyTypeObject* refined = value_class(Any0Variant::RefinedTuple);
    if (auto t = v.to_Type()) return tuple_from_array(refined, various::memory::ArrayMut(various::memory::Shelf::Default).append(*t).freeze());
    if (auto array = v.narrow<lt::Array_>()) return tuple_from_array(refined, *array);
    raise_value_error("Invalid type");
}

PyRef element_types(PyObject* self, PyObject*) { return value_after(self, 2); }

PyRef one_of_new(PyTypeObject* type, PyObject* args, PyObject* kwargs) {
    static constexpr const char* kParams[] = {"s"};
    CallArguments a = bind_arguments("OneOf_", kParams, args, kwargs);
    Any0_ v = extract_value(a[0]);
    auto set = v.narrow<lt::Set_>();
    if (!set) raise_value_error("Conversion of input argument to OneOf_ ctor to Set_ failed");
    return sp::new_object(type, Any0_::from(lt::OneOf_::new_(*set)));
}

PyRef one_of_inner_value(PyObject* self, PyObject*) { return value_after(self, 2); }

PyRef open_flag(PyObject* self, std::size_t offset) {
    return PyRef::borrow(encoding_of(self)[offset] == 1 ? Py_True : Py_False);
}

PyRef entity_fields(PyObject* self, PyObject*) { return value_after(self, 9); }
PyRef entity_is_open_ended(PyObject* self, PyObject*) { return open_flag(self, 7); }
PyRef entity_type(PyObject* self, PyObject*) {
    return into_py(Any0_::from(sp::value_of(self).as<lt::RefinedEntityType_>()->entity_type()));
}
// -T: the removal mark of the refined entity type.
PyRef entity_negative(PyObject* self) {
    return into_py(Any0_::from(lt::MinusRefinedEntityType_::new_(*sp::value_of(self).as<lt::RefinedEntityType_>())));
}

PyRef dict_b_new(PyTypeObject* type, PyObject* args, PyObject* kwargs) {
    static constexpr const char* kParams[] = {"is_open_ended", "fields"};
    CallArguments a = bind_arguments("RefinedDictB_", kParams, args, kwargs);
    if (!PyBool_Check(a[0])) {
        const std::string message = "argument 'is_open_ended': '" + type_name(Py_TYPE(a[0])) +
                                    "' object cannot be converted to 'PyBool'";
        raise(PyExc_TypeError, message.c_str());
    }
    Any0_ v = extract_value(a[1]);
    auto fields = v.narrow<lt::Dict_>();
    if (!fields) raise_value_error("The input value is not a Dict.");
    auto t = lt::RefinedDictB_::new_(a[0] == Py_True ? 1 : 0, *fields);
    if (!t) raise_value_error(t.error());
    return sp::new_object(type, Any0_::from(*t));
}

PyRef dict_b_fields(PyObject* self, PyObject*) { return value_after(self, 3); }
PyRef dict_b_is_open_ended(PyObject* self, PyObject*) { return open_flag(self, 2); }

template <class L>
void refined_class(ClassKit& kit, const char* doc) {
    tp::add_type_class_protocol<L, &sp::from_bytes<L::kVariant>>(kit);
    kit.doc(doc);
}

template <class L>
void bare_class(ClassKit& kit, const char* doc) {
    tp::add_type_class_protocol<L, &bare_from_bytes<L>>(kit);
    kit.doc(doc).template new_<&bare_new<L>>();
}

constexpr const char* kInnerValueDoc = "inner_value($self)\n--\n\n";

}  // namespace

QEL_PY_CLASS(RefinedArray_, kit) {
    refined_class<lt::RefinedArray_>(kit, "RefinedArray_(inner_type)\n--\n\n");
    kit.new_<&one_type_new<lt::RefinedArray_>>().method<&inner_value>("inner_value", kInnerValueDoc);
}

QEL_PY_CLASS(RefinedSet_, kit) {
    refined_class<lt::RefinedSet_>(kit, "RefinedSet_(inner_type)\n--\n\n");
    kit.new_<&one_type_new<lt::RefinedSet_>>().method<&inner_value>("inner_value", kInnerValueDoc);
}

QEL_PY_CLASS(RefinedDictA_, kit) {
    refined_class<lt::RefinedDictA_>(kit, "RefinedDictA_(key_type, value_type)\n--\n\n");
    kit.new_<&dict_a_new>()
        .method<&dict_a_key_type>("key_type", "key_type($self)\n--\n\n")
        .method<&dict_a_value_type>("value_type", "value_type($self)\n--\n\n");
}

QEL_PY_CLASS(RefinedTuple_, kit) {
    refined_class<lt::RefinedTuple_>(kit, "RefinedTuple_(element_types)\n--\n\n");
    kit.new_<&refined_tuple_new>().method<&element_types>("element_types", "element_types($self)\n--\n\n");
}

QEL_PY_CLASS(TupleType_, kit) {
    bare_class<lt::TupleType_>(kit, "TupleType_()\n--\n\n");
    kit.getitem<&tuple_subscript>();
}

QEL_PY_CLASS(RefinedOption_, kit) {
    refined_class<lt::RefinedOption_>(kit, "RefinedOption_(inner_type)\n--\n\n");
    kit.new_<&one_type_new<lt::RefinedOption_>>().method<&inner_value>("inner_value", kInnerValueDoc);
}

QEL_PY_CLASS(RefinedResult_, kit) {
    refined_class<lt::RefinedResult_>(kit, "RefinedResult_(inner_type)\n--\n\n");
    kit.new_<&one_type_new<lt::RefinedResult_>>().method<&inner_value>("inner_value", kInnerValueDoc);
}

QEL_PY_CLASS(OptionType_, kit) {
    bare_class<lt::OptionType_>(kit, "OptionType_()\n--\n\n");
    kit.getitem<&one_type_subscript<lt::RefinedOption_>>();
}

QEL_PY_CLASS(ResultType_, kit) {
    bare_class<lt::ResultType_>(kit, "ResultType_()\n--\n\n");
    kit.getitem<&one_type_subscript<lt::RefinedResult_>>();
}

// A one-of type has no complement.
QEL_PY_CLASS(OneOf_, kit) {
    tp::add_type_class_members<lt::OneOf_, &sp::from_bytes<Any0Variant::OneOf>>(kit);
    kit.doc("OneOf_(s)\n--\n\n")
        .new_<&one_of_new>()
        .method<&one_of_inner_value>("inner_value", kInnerValueDoc);
}

QEL_PY_CLASS(RefinedEntityType_, kit) {
    tp::add_type_class_protocol<lt::RefinedEntityType_, &sp::from_bytes<Any0Variant::RefinedEntityType>>(kit);
    kit.new_<&no_constructor<lt::RefinedEntityType_>>()
        .slot(Py_nb_negative, entry_pointer<&entity_negative>())
        .method<&entity_fields>("fields", "fields($self)\n--\n\n")
        .method<&entity_is_open_ended>("is_open_ended", "is_open_ended($self)\n--\n\n")
        .method<&entity_type>("entity_type", "entity_type($self)\n--\n\n");
}

QEL_PY_CLASS(RefinedErrorType_, kit) {
    tp::add_type_class_members<lt::RefinedErrorType_, &sp::from_bytes<Any0Variant::RefinedErrorType>>(kit);
    kit.new_<&no_constructor<lt::RefinedErrorType_>>();
}

QEL_PY_CLASS(RefinedFXType_, kit) {
    tp::add_type_class_members<lt::RefinedFXType_, &sp::from_bytes<Any0Variant::RefinedFXType>>(kit);
    kit.new_<&no_constructor<lt::RefinedFXType_>>();
}

QEL_PY_CLASS(RefinedDictB_, kit) {
    refined_class<lt::RefinedDictB_>(kit, "RefinedDictB_(is_open_ended, fields)\n--\n\n");
    kit.new_<&dict_b_new>()
        .method<&dict_b_fields>("fields", "fields($self)\n--\n\n")
        .method<&dict_b_is_open_ended>("is_open_ended", "is_open_ended($self)\n--\n\n");
}

}  // namespace qel::python
