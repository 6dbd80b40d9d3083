// Entity types and the entities without fields as Python classes: EntityType_ (built from its
// token's hex text; negation gives MinusEntityType_, "~" the complement type), MinusEntityType_,
// EntityUnidentified_, EntityUid_ and EntityLocalName_, with the attribute hook through which an
// entity offers its (here absent) fields, and the unary plus and minus that mark a UID or
// local-name entity for addition or removal.
#include <fmt/format.h>

#include "layout_types/any0.hpp"
#include "python/classes/entity_type_call.hpp"
#include "python/classes/identity_protocol.hpp"
#include "python/key_attribute_error.hpp"
#include "various/memory/builders.hpp"

namespace qel::python {
namespace {

namespace mem = various::memory;
using layout_types::Any0_;
using layout_types::Any0Variant;
using layout_types::EntityType_;
using identity_protocol::Compare;
using identity_protocol::entity_type_argument;
using identity_protocol::held;
using scalar_protocol::str_object;
using scalar_protocol::value_of;

// EntityType_

PyRef entity_type_new(PyTypeObject* type, PyObject* args, PyObject* kwargs) {
    static constexpr const char* kParams[] = {"encoding"};
    CallArguments a = bind_arguments("EntityType_", kParams, args, kwargs);
    auto t = EntityType_::new_from_hex_encoding(a.str(0));
    if (!t) raise_value_error(t.error());
    return scalar_protocol::new_object(type, Any0_::from(*t));
}

PyRef entity_type_low_level_repr(PyObject* self, PyObject*) {
    return str_object(held<EntityType_>(self).low_level_repr());
}

PyRef entity_type_negative(PyObject* self) {
    return into_py(Any0_::from(layout_types::MinusEntityType_::new_(held<EntityType_>(self))));
}

// MinusEntityType_

PyRef minus_entity_type_entity_type(PyObject* self, PyObject*) {
    return into_py(Any0_::from(held<layout_types::MinusEntityType_>(self).entity_type()));
}

// EntityUnidentified_

PyRef entity_unidentified_new(PyTypeObject* type, PyObject* args, PyObject* kwargs) {
    static constexpr const char* kParams[] = {"entity_type"};
    CallArguments a = bind_arguments("EntityUnidentified_", kParams, args, kwargs);
    return scalar_protocol::new_object(type, Any0_::from(layout_types::EntityUnidentified_::new_(entity_type_argument(a, 0))));
}

// EntityUid_

PyRef entity_uid_new(PyTypeObject* type, PyObject* args, PyObject* kwargs) {
    static constexpr const char* kParams[] = {"entity_type", "uid"};
    CallArguments a = bind_arguments("EntityUid_", kParams, args, kwargs);
    const EntityType_ et = entity_type_argument(a, 0);
    auto e = layout_types::EntityUid_::new_(et, a.str(1));
    if (!e) raise_value_error(e.error());
    return scalar_protocol::new_object(type, Any0_::from(*e));
}

PyRef entity_uid_uid(PyObject* self, PyObject*) { return str_object(held<layout_types::EntityUid_>(self)._uid()); }

PyRef entity_uid_positive(PyObject* self) { return into_py(Any0_::from(+held<layout_types::EntityUid_>(self))); }
PyRef entity_uid_negative(PyObject* self) { return into_py(Any0_::from(-held<layout_types::EntityUid_>(self))); }

// EntityLocalName_

PyRef entity_local_name_new(PyTypeObject* type, PyObject* args, PyObject* kwargs) {
    static constexpr const char* kParams[] = {"entity_type", "local_name"};
    CallArguments a = bind_arguments("EntityLocalName_", kParams, args, kwargs);
    const EntityType_ et = entity_type_argument(a, 0);
    auto name = py_to_qel_enum(a[1]);
    if (!name) raise_value_error(name.error());
    auto e = layout_types::EntityLocalName_::new_(et, *name);
    if (!e) raise_value_error(e.error());
    return scalar_protocol::new_object(type, Any0_::from(*e));
}

PyRef entity_local_name_local_name(PyObject* self, PyObject*) {
    return into_py(held<layout_types::EntityLocalName_>(self)._local_name());
}

template <class Mark>
PyRef entity_local_name_mark(PyObject* self) {
    return into_py(Any0_::from(Mark::new_(held<layout_types::EntityLocalName_>(self))));
}

}  // namespace

namespace identity_protocol {

PyRef repr(PyObject* self) { return str_object(value_of(self).pretty_print(0, false).first); }

PyRef fieldless_getattr(PyObject* self, PyObject* name) {
    if (auto found = own_attribute(self, name)) return std::move(*found);
    const std::string_view field = attribute_name_text(name);
    // The interpreter's own protocol names keep the ordinary error already set.
    if (field.size() >= 4 && field.starts_with("__") && field.ends_with("__")) throw PythonErrorSet{};
    PyErr_Clear();
    if (field == "_ipython_canary_method_should_not_exist_") raise_key_attribute_error(name);
    if (field.size() >= 2 && field.ends_with('_')) {
        auto set = std::move(mem::SetMut(mem::get_buffer_control(mem::Shelf::Default))).freeze();
        return into_py(layout_types::to_any0(set));
    }
    const std::string text = fmt::format("Entity {} has no field '{}'", value_of(self).pretty_print(0, false).first, field);
    PyRef message = str_object(text);
    raise_key_attribute_error(message.get());
}

}  // namespace identity_protocol

QEL_PY_CLASS(EntityType_, kit) {
    identity_protocol::add_to_bytes_and_size<Any0Variant::EntityType>(kit);
    kit.method<&entity_type_low_level_repr>("low_level_repr", "low_level_repr($self)\n--\n\n");
    identity_protocol::add_from_bytes_and_slots<Any0Variant::EntityType, Compare::Bytes>(kit);
    kit.doc("EntityType_(encoding)\n--\n\n")
        .new_<&entity_type_new>()
        .call<&entity_type_call>()
        .getitem<&entity_type_getitem>()
        .slot(Py_nb_negative, entry_pointer<&entity_type_negative>())
        .slot(Py_nb_invert, entry_pointer<&type_protocol::invert>());
}

QEL_PY_CLASS(MinusEntityType_, kit) {
    identity_protocol::add_identity_protocol<Any0Variant::MinusEntityType, Compare::Bytes>(kit);
    kit.method<&minus_entity_type_entity_type>("entity_type", "entity_type($self)\n--\n\n");
}

QEL_PY_CLASS(EntityUnidentified_, kit) {
    identity_protocol::add_identity_protocol<Any0Variant::EntityUnidentified, Compare::Semantic>(
        kit, "EntityUnidentified_(entity_type)\n--\n\n");
    kit.method<&identity_protocol::entity_type_method<layout_types::EntityUnidentified_>>("_entity_type", identity_protocol::kEntityTypeMethodDoc)
        .new_<&entity_unidentified_new>()
        .slot(Py_tp_getattro, entry_pointer<&identity_protocol::fieldless_getattr>());
}

QEL_PY_CLASS(EntityUid_, kit) {
    identity_protocol::add_identity_protocol<Any0Variant::EntityUid, Compare::Semantic>(kit,
                                                                                        "EntityUid_(entity_type, uid)\n--\n\n");
    kit.method<&identity_protocol::entity_type_method<layout_types::EntityUid_>>("_entity_type", identity_protocol::kEntityTypeMethodDoc)
        .method<&entity_uid_uid>("_uid", "_uid($self)\n--\n\n")
        .new_<&entity_uid_new>()
        .slot(Py_tp_getattro, entry_pointer<&identity_protocol::fieldless_getattr>())
        .slot(Py_nb_positive, entry_pointer<&entity_uid_positive>())
        .slot(Py_nb_negative, entry_pointer<&entity_uid_negative>());
}

QEL_PY_CLASS(EntityLocalName_, kit) {
    identity_protocol::add_identity_protocol<Any0Variant::EntityLocalName, Compare::Semantic>(
        kit, "EntityLocalName_(entity_type, local_name)\n--\n\n");
    kit.method<&identity_protocol::entity_type_method<layout_types::EntityLocalName_>>("_entity_type", identity_protocol::kEntityTypeMethodDoc)
        .method<&entity_local_name_local_name>("_local_name", "_local_name($self)\n--\n\n")
        .new_<&entity_local_name_new>()
        .slot(Py_tp_getattro, entry_pointer<&identity_protocol::fieldless_getattr>())
        .slot(Py_nb_positive, entry_pointer<&entity_local_name_mark<layout_types::PlusEntityLocalNameInstance_>>())
        .slot(Py_nb_negative, entry_pointer<&entity_local_name_mark<layout_types::MinusEntityLocalNameInstance_>>());
}

}  // namespace qel::python
