#pragma once
// What the classes of entity types, entities, wrappers, relations and hashes share: final
// classes named "builtins.<Name>", the methods to_bytes, size and from_bytes (in that order), the
// hash of the encoding, the printed form as repr, and one of two comparisons: by the encodings
// with objects of the same class only, or by meaning with any operand that converts to a value.
#include "layout_types/any0.hpp"
#include "python/class_kit.hpp"
#include "python/classes/type_protocol.hpp"
#include "python/scalar_protocol.hpp"

namespace qel::python::identity_protocol {

enum class Compare { Bytes, Semantic };

// The value's printed form at indentation 0, on one line where it fits.
PyRef repr(PyObject* self);

// The attribute hook of the entities without fields: a name that the ordinary lookup does not
// find is taken as a field name. A plural name (ending in "_", longer than "_") reads as an empty
// set; any other is refused with the exception that is both a KeyError and an AttributeError, so
// that `hasattr` answers False. Names of the interpreter's own protocols (beginning and ending
// with "__") keep the ordinary AttributeError: optional protocol lookups must not find a set.
PyRef fieldless_getattr(PyObject* self, PyObject* name);

// The attribute hook of the entities with fields: a plural name ("x_") reads the field "x" as a
// collection (`fields`), any other name reads the field (`field`), whose "FieldNotFound" error
// value is returned, not raised. Names "__x__" keep the ordinary AttributeError, as above.
PyRef fields_getattr(PyObject* self, PyObject* name);

template <layout_types::Any0Variant V>
void add_to_bytes_and_size(ClassKit& kit) {
    kit.final_builtin();
    kit.method<&scalar_protocol::to_bytes>("to_bytes", "to_bytes($self)\n--\n\n");
    kit.method<&scalar_protocol::size>("size", "size($self)\n--\n\n");
}

template <layout_types::Any0Variant V, Compare C>
void add_from_bytes_and_slots(ClassKit& kit) {
    kit.template static_method<&scalar_protocol::from_bytes<V>>("from_bytes", "from_bytes(x)\n--\n\n");
    kit.template hash<&scalar_protocol::hash>();
    kit.template repr<&repr>();
    if constexpr (C == Compare::Bytes)
        kit.template richcompare<&type_protocol::richcompare<V>>();
    else
        kit.template richcompare<&scalar_protocol::semantic_equality_slot<scalar_protocol::OnConversionFailure::Panic>>();
}

// The whole shared protocol. `class_doc` is "Name(params)\n--\n\n" for a class with a
// constructor (its `__new__` is the class's own); a class without one gets no doc text and the
// "No constructor defined" refusal.
template <layout_types::Any0Variant V, Compare C>
void add_identity_protocol(ClassKit& kit, const char* class_doc = nullptr) {
    add_to_bytes_and_size<V>(kit);
    add_from_bytes_and_slots<V, C>(kit);
    if (class_doc) kit.doc(class_doc);
    else kit.no_constructor();
}

// The layout handle an object of an identity class holds (the receiver's class is the layout's).
template <class L>
L held(PyObject* self) {
    return *scalar_protocol::value_of(self).as<L>();
}

// A constructor's entity type argument: an `EntityType_` object, or the binding layer's type
// error naming the parameter.
inline layout_types::EntityType_ entity_type_argument(const CallArguments& a, std::size_t i) {
    return held<layout_types::EntityType_>(a.instance(i, value_class(layout_types::Any0Variant::EntityType)));
}

// `_entity_type` of every entity form: a new `EntityType_` object with the entity's token.
template <class L>
PyRef entity_type_method(PyObject* self, PyObject*) {
    return into_py(layout_types::Any0_::from(held<L>(self)._entity_type()));
}

inline constexpr const char* kEntityTypeMethodDoc =
    "_entity_type($self)\n--\n\n"
    "Fields for this atom type can be accessed via x.field_name.\n"
    "Actual methods start with an underscore for these types to avoid ambiguity.";

}  // namespace qel::python::identity_protocol
