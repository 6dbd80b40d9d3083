// Snapshots and hashed partial entities as Python classes: EntitySnapshot_ (no fields),
// EntitySnapshotFields_, and the two partial forms, whose constructors take "..." to mark that the
// fields given are not all the entity's fields, and the fields themselves as keyword arguments.
#include <fmt/format.h>

#include "layout_types/entity_fields.hpp"
#include "python/arguments.hpp"
#include "python/classes/identity_protocol.hpp"
#include "python/py_value_to_dict.hpp"
#include "various/memory/builders.hpp"

namespace qel::python {
namespace {

namespace mem = various::memory;
using layout_types::Any0_;
using layout_types::Any0Variant;
using layout_types::Dict_;
using layout_types::EntityHashedPartialFields_;
using layout_types::EntitySnapshot_;
using layout_types::EntitySnapshotFields_;
using layout_types::EntitySnapshotPartialFields_;
using layout_types::EntityType_;
using identity_protocol::Compare;
using identity_protocol::held;
using scalar_protocol::str_object;
using scalar_protocol::value_of;

Any0_ nil_value() {
    static const std::uint8_t kNil[2] = {7, 0};
    return layout_types::qel_value_from_pointer_no_copy(kNil);
}

bool is_metadata(const Any0_& v) {
    return v.variant() == Any0Variant::Nil || v.variant() == Any0Variant::Dict1 || v.variant() == Any0Variant::Dict2;
}

// None is nil; anything else must convert to nil or a Dict1 or Dict2.
Any0_ metadata_from_py(PyObject* o) {
    if (o == Py_None) return nil_value();
    auto v = py_to_qel_enum(o);
    if (!v) raise_value_error("Invalid metadata: " + v.error());
    if (!is_metadata(*v)) raise_value_error("metadata must be a Dict or None");
    return *v;
}

template <class L>
PyRef made(PyTypeObject* type, std::expected<L, std::string> e) {
    if (!e) raise_value_error(e.error());
    return scalar_protocol::new_object(type, Any0_::from(*e));
}

PyRef snapshot_new(PyTypeObject* type, PyObject* args, PyObject* kwargs) {
    static constexpr const char* kParams[] = {"entity_type", "uid"};
    CallArguments a = bind_arguments("EntitySnapshot_", kParams, args, kwargs);
    const EntityType_ et = held<EntityType_>(a.instance(0, value_class(Any0Variant::EntityType)));
    return made(type, EntitySnapshot_::new_(et, a.str(1)));
}

PyRef snapshot_fields_new(PyTypeObject* type, PyObject* args, PyObject* kwargs) {
    static constexpr const char* kParams[] = {"entity_type", "uid", "metadata", "fields"};
    CallArguments a = bind_arguments("EntitySnapshotFields_", kParams, args, kwargs);
    const EntityType_ et = held<EntityType_>(a.instance(0, value_class(Any0Variant::EntityType)));
    const std::string_view uid = a.str(1);
    const Dict_ fields = dict_from_py(a[3]);
    const Any0_ metadata = metadata_from_py(a[2]);
    return made(type, EntitySnapshotFields_::new_with_metadata(et, uid, metadata, fields));
}

// The constructor of the two partial forms. The named parameters come by position or keyword;
// every other keyword argument is a field. "Not given" and None differ for the two optional ones.
template <class L>
PyRef partial_new(PyTypeObject* type, PyObject* args, PyObject* kwargs) {
    constexpr bool kHashed = std::is_same_v<L, EntityHashedPartialFields_>;
    constexpr const char* kName = kHashed ? "EntityHashedPartialFields_" : "EntitySnapshotPartialFields_";
    const char* names[4] = {"entity_type", kHashed ? "hash_str" : "uid", "ellipsis_or_metadata", "ellipsis2"};
    PyObject* given[4] = {nullptr, nullptr, nullptr, nullptr};
    const Py_ssize_t n = PyTuple_Size(args);
    if (n > 4) {
        PyErr_Format(PyExc_TypeError, "%s() takes at most 4 positional arguments (%zd given)", kName, n);
        throw PythonErrorSet{};
    }
    for (Py_ssize_t i = 0; i < n; ++i) given[i] = PyTuple_GetItem(args, i);
    PyRef field_kwargs = PyRef::checked(PyDict_New());
    if (kwargs) {
        PyObject *key, *value;
        Py_ssize_t pos = 0;
        while (PyDict_Next(kwargs, &pos, &key, &value)) {
            const char* k = PyUnicode_AsUTF8AndSize(key, nullptr);
            if (!k) throw PythonErrorSet{};
            int named = -1;
            for (int i = 0; i < 4; ++i)
                if (std::string_view(k) == names[i]) named = i;
            if (named < 0) {
                if (PyDict_SetItem(field_kwargs.get(), key, value) != 0) throw PythonErrorSet{};
                continue;
            }
            if (given[named]) {
                PyErr_Format(PyExc_TypeError, "%s() got multiple values for argument '%s'", kName, names[named]);
                throw PythonErrorSet{};
            }
            given[named] = value;
        }
    }
    for (int i = 0; i < 2; ++i)
        if (!given[i]) {
            PyErr_Format(PyExc_TypeError, "%s() missing required argument '%s'", kName, names[i]);
            throw PythonErrorSet{};
        }
    const EntityType_ et = held<EntityType_>(argument_instance(given[0], value_class(Any0Variant::EntityType), names[0]));
    const std::string_view identity = argument_str(given[1], names[1]);

    const std::string ellipsis_message = fmt::format("{} requires '...' (Ellipsis) to indicate partial fields", kName);
    Any0_ metadata = nil_value();
    if (!given[2]) raise_value_error(ellipsis_message);
    if (given[2] != Py_Ellipsis) {
        if (given[3] != Py_Ellipsis) raise_value_error(ellipsis_message);
        metadata = metadata_from_py(given[2]);
    }
    Dict_ fields;
    if (PyDict_Size(field_kwargs.get()) > 0) {
        auto v = py_to_qel_enum(field_kwargs.get());
        if (!v) raise_value_error("Invalid fields: " + v.error());
        auto d = v->narrow<Dict_>();
        if (!d) raise_value_error("kwargs must be convertible to Dict");
        fields = *d;
    } else {
        fields = std::move(mem::DictMut(mem::get_buffer_control(mem::Shelf::Default))).freeze();
    }
    return made(type, L::new_with_metadata(et, identity, metadata, fields));
}

template <class L>
PyRef uid(PyObject* self, PyObject*) {
    return str_object(held<L>(self)._uid());
}
template <class L>
PyRef metadata(PyObject* self, PyObject*) {
    return into_py(held<L>(self)._metadata());
}
PyRef hash_string(PyObject* self, PyObject*) { return str_object(held<EntityHashedPartialFields_>(self)._hash_string()); }

template <class L>
void add_family_methods(ClassKit& kit) {
    kit.method<&identity_protocol::entity_type_method<L>>("_entity_type", identity_protocol::kEntityTypeMethodDoc);
    if constexpr (std::is_same_v<L, EntityHashedPartialFields_>)
        kit.method<&hash_string>("_hash", "_hash($self)\n--\n\n");
    else
        kit.method<&uid<L>>("_uid", "_uid($self)\n--\n\n");
    kit.method<&metadata<L>>("_metadata", "_metadata($self)\n--\n\n")
        .slot(Py_tp_getattro, entry_pointer<&identity_protocol::fields_getattr>());
}

}  // namespace

QEL_PY_CLASS(EntitySnapshot_, kit) {
    identity_protocol::add_identity_protocol<Any0Variant::EntitySnapshot, Compare::Semantic>(
        kit, "EntitySnapshot_(entity_type, uid)\n--\n\n");
    kit.method<&identity_protocol::entity_type_method<EntitySnapshot_>>("_entity_type", identity_protocol::kEntityTypeMethodDoc)
        .method<&uid<EntitySnapshot_>>("_uid", "_uid($self)\n--\n\n")
        .new_<&snapshot_new>();
}

QEL_PY_CLASS(EntitySnapshotFields_, kit) {
    identity_protocol::add_identity_protocol<Any0Variant::EntitySnapshotFields, Compare::Bytes>(
        kit, "EntitySnapshotFields_(entity_type, uid, metadata, fields)\n--\n\n");
    add_family_methods<EntitySnapshotFields_>(kit);
    kit.new_<&snapshot_fields_new>();
}

QEL_PY_CLASS(EntitySnapshotPartialFields_, kit) {
    identity_protocol::add_identity_protocol<Any0Variant::EntitySnapshotPartialFields, Compare::Bytes>(
        kit, "EntitySnapshotPartialFields_(entity_type, uid, ellipsis_or_metadata=None, ellipsis2=None, **kwargs)\n--\n\n");
    add_family_methods<EntitySnapshotPartialFields_>(kit);
    kit.new_<&partial_new<EntitySnapshotPartialFields_>>();
}

QEL_PY_CLASS(EntityHashedPartialFields_, kit) {
    identity_protocol::add_identity_protocol<Any0Variant::EntityHashedPartialFields, Compare::Bytes>(
        kit, "EntityHashedPartialFields_(entity_type, hash_str, ellipsis_or_metadata=None, ellipsis2=None, **kwargs)\n--\n\n");
    add_family_methods<EntityHashedPartialFields_>(kit);
    kit.new_<&partial_new<EntityHashedPartialFields_>>();
}

}  // namespace qel::python
