// Records as Python classes: EntityUnidentifiedFields_, EntityUidFields_ and
// EntityLocalNameFields_. Their own methods begin with "_" (all but `keys`, which the interpreter's
// mapping unpacking calls), so that attribute access can serve the fields: a name the ordinary
// lookup does not find is read as a field.
#include <fmt/format.h>

#include "layout_types/entity_fields.hpp"
#include "python/classes/dict_iterator_objects.hpp"
#include "python/classes/identity_protocol.hpp"
#include "python/key_attribute_error.hpp"
#include "python/py_value_to_dict.hpp"
#include "qel_functions/collections/field_access.hpp"

namespace qel::python {
namespace {

using layout_types::Any0_;
using layout_types::Any0Variant;
using layout_types::Dict_;
using layout_types::EntityLocalNameFields_;
using layout_types::EntityType_;
using layout_types::EntityUidFields_;
using layout_types::EntityUnidentifiedFields_;
using identity_protocol::Compare;
using identity_protocol::entity_type_argument;
using identity_protocol::held;
using scalar_protocol::str_object;
using scalar_protocol::value_of;

template <class L>
PyRef made(PyTypeObject* type, std::expected<L, std::string> e) {
    if (!e) raise_value_error(e.error());
    return scalar_protocol::new_object(type, Any0_::from(*e));
}

PyRef unidentified_new(PyTypeObject* type, PyObject* args, PyObject* kwargs) {
    static constexpr const char* kParams[] = {"entity_type", "fields"};
    CallArguments a = bind_arguments("EntityUnidentifiedFields_", kParams, args, kwargs);
    const EntityType_ et = entity_type_argument(a, 0);
    const Dict_ fields = dict_from_py(a[1]);
    return made(type, EntityUnidentifiedFields_::new_(et, fields));
}

PyRef uid_new(PyTypeObject* type, PyObject* args, PyObject* kwargs) {
    static constexpr const char* kParams[] = {"entity_type", "uid", "fields"};
    CallArguments a = bind_arguments("EntityUidFields_", kParams, args, kwargs);
    const EntityType_ et = entity_type_argument(a, 0);
    const std::string_view uid = a.str(1);
    const Dict_ fields = dict_from_py(a[2]);
    return made(type, EntityUidFields_::new_(et, uid, fields));
}

PyRef local_name_new(PyTypeObject* type, PyObject* args, PyObject* kwargs) {
    static constexpr const char* kParams[] = {"entity_type", "local_name", "fields"};
    CallArguments a = bind_arguments("EntityLocalNameFields_", kParams, args, kwargs);
    const EntityType_ et = entity_type_argument(a, 0);
    const Any0_ name = extract_value(a[1]);
    const Dict_ fields = dict_from_py(a[2]);
    return made(type, EntityLocalNameFields_::new_(et, name, fields));
}

template <class L>
PyRef getitem(PyObject* self, PyObject* key) {
    const Any0_ probe = extract_value(key);
    if (auto value = held<L>(self)._get(probe)) return into_py(*value);
    PyRef shown = PyRef::checked(PyObject_Repr(key));
    PyErr_Format(PyExc_KeyError, "Key %U not found", shown.get());
    throw PythonErrorSet{};
}

// The keys as Python str, in stored order, in a new list.
template <class L>
PyRef keys(PyObject* self, PyObject*) {
    PyRef list = PyRef::checked(PyList_New(0));
    auto it = held<L>(self)._keys();
    while (auto key = it.next()) {
        auto text = key->template narrow<layout_types::String_>();
        // Only bytes read from outside can hold such a key; the method promises str keys.
        if (!text) raise_value_error("Field names must be strings");
        const std::string_view s = text->as_str();
        PyRef item = PyRef::checked(PyUnicode_FromStringAndSize(s.data(), static_cast<Py_ssize_t>(s.size())));
        if (PyList_Append(list.get(), item.get()) != 0) throw PythonErrorSet{};
    }
    return list;
}

template <class L>
PyRef keys_iterator(PyObject* self, PyObject*) {
    return new_iterator_object(self, held<L>(self)._keys());
}

template <class L>
PyRef values_iterator(PyObject* self, PyObject*) {
    return new_iterator_object(self, layout_types::IteratorValuesDict1(
                                         layout_types::dict_item_region(held<L>(self).inner_fields_from_uncounted_reference())));
}

template <class L>
PyRef items_iterator(PyObject* self, PyObject*) {
    return new_iterator_object(self, layout_types::IteratorItemsDict1(
                                         layout_types::dict_item_region(held<L>(self).inner_fields_from_uncounted_reference())));
}

PyRef uid_text(PyObject* self, PyObject*) { return str_object(held<EntityUidFields_>(self)._uid()); }

PyRef to_entity_uid(PyObject* self, PyObject*) { return into_py(Any0_::from(held<EntityUidFields_>(self).to_EntityUid_())); }

PyRef local_name(PyObject* self, PyObject*) { return into_py(held<EntityLocalNameFields_>(self)._local_name()); }

// The unary plus: the mark asking that the record be added to a graph.
template <class L, class Mark>
PyRef positive(PyObject* self) {
    return into_py(Any0_::from(Mark::new_(held<L>(self))));
}

constexpr const char* kKeysDoc =
    "keys($self)\n--\n\n"
    "to allow {**my_entity}, Python looks for a \".key()\" field. They chose not to use the __dunder__ syntax here.\n"
    "the keys MUST be strings here. They are converted to Python strings.\n"
    "Why? This method is called when passing e.g. EntityUnidentifiedFields to a functions as kwargs: the keys MUST be Py "
    "strings.";
constexpr const char* kUnderscoreKeysDoc =
    "_keys($self)\n--\n\n"
    "consistent with the remaining API: starts with \"_\"\n"
    "The keys are returned as Qel Strings: compared to \".keys()\"\n"
    "which returns Python strings.";

}  // namespace

namespace identity_protocol {

PyRef fields_getattr(PyObject* self, PyObject* name) {
    if (auto found = own_attribute(self, name)) return std::move(*found);
    const std::string_view field = attribute_name_text(name);
    // As for the entities without fields: the interpreter's own protocol names keep the ordinary
    // error, so optional protocol lookups find nothing.
    if (field.size() >= 4 && field.starts_with("__") && field.ends_with("__")) throw PythonErrorSet{};
    PyErr_Clear();
    if (field == "_ipython_canary_method_should_not_exist_") raise_key_attribute_error(name);
    const layout_types::Entity_ entity = *value_of(self).narrow<layout_types::Entity_>();
    if (field.size() >= 2 && field.ends_with('_'))
        return into_py(qel_functions::fields(entity, layout_types::String_::new_(field.substr(0, field.size() - 1))));
    return into_py(qel_functions::field(entity, layout_types::String_::new_(field)));
}

}  // namespace identity_protocol

QEL_PY_CLASS(EntityUnidentifiedFields_, kit) {
    using L = EntityUnidentifiedFields_;
    identity_protocol::add_identity_protocol<Any0Variant::EntityUnidentifiedFields, Compare::Semantic>(
        kit, "EntityUnidentifiedFields_(entity_type, fields)\n--\n\n");
    kit.method<&identity_protocol::entity_type_method<L>>("_entity_type", identity_protocol::kEntityTypeMethodDoc)
        .method<&items_iterator<L>>("_items_for_monkey_patching_", "_items_for_monkey_patching_($self)\n--\n\n")
        .method<&keys_iterator<L>>("_keys", kUnderscoreKeysDoc)
        .method<&keys<L>>("keys", kKeysDoc)
        .method<&values_iterator<L>>("_values", "_values($self)\n--\n\n")
        .new_<&unidentified_new>()
        .getitem<&getitem<L>>()
        .slot(Py_tp_getattro, entry_pointer<&identity_protocol::fields_getattr>());
}

QEL_PY_CLASS(EntityUidFields_, kit) {
    using L = EntityUidFields_;
    identity_protocol::add_identity_protocol<Any0Variant::EntityUidFields, Compare::Semantic>(
        kit, "EntityUidFields_(entity_type, uid, fields)\n--\n\n");
    kit.method<&identity_protocol::entity_type_method<L>>("_entity_type", identity_protocol::kEntityTypeMethodDoc)
        .method<&uid_text>("_uid", "_uid($self)\n--\n\n")
        .method<&items_iterator<L>>("_items_for_monkey_patching_", "_items_for_monkey_patching_($self)\n--\n\n")
        .method<&keys_iterator<L>>("_keys", "_keys($self)\n--\n\n")
        .method<&keys<L>>("keys", kKeysDoc)
        .method<&values_iterator<L>>("_values", "_values($self)\n--\n\n")
        .method<&items_iterator<L>>("_items", "_items($self)\n--\n\n")
        .method<&to_entity_uid>("_to_EntityUid", "_to_EntityUid($self)\n--\n\n")
        .new_<&uid_new>()
        .getitem<&getitem<L>>()
        .slot(Py_tp_getattro, entry_pointer<&identity_protocol::fields_getattr>())
        .slot(Py_nb_positive, entry_pointer<&positive<L, layout_types::PlusEntityUidInstanceFields_>>());
}

QEL_PY_CLASS(EntityLocalNameFields_, kit) {
    using L = EntityLocalNameFields_;
    identity_protocol::add_identity_protocol<Any0Variant::EntityLocalNameFields, Compare::Semantic>(
        kit, "EntityLocalNameFields_(entity_type, local_name, fields)\n--\n\n");
    kit.method<&identity_protocol::entity_type_method<L>>("_entity_type", identity_protocol::kEntityTypeMethodDoc)
        .method<&items_iterator<L>>("_items_for_monkey_patching_", "_items_for_monkey_patching_($self)\n--\n\n")
        .method<&keys_iterator<L>>("_keys", "_keys($self)\n--\n\n")
        .method<&keys<L>>("keys", kKeysDoc)
        .method<&values_iterator<L>>("_values", "_values($self)\n--\n\n")
        .method<&local_name>("_local_name", "_local_name($self)\n--\n\n")
        .new_<&local_name_new>()
        .getitem<&getitem<L>>()
        .slot(Py_tp_getattro, entry_pointer<&identity_protocol::fields_getattr>())
        .slot(Py_nb_positive, entry_pointer<&positive<L, layout_types::PlusEntityLocalNameInstanceFields_>>());
}

}  // namespace qel::python
