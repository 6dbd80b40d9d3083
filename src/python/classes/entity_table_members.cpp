// The constructor and look-ups of EntityTable_: a table is built from a schema, its index
// declarations, the next local id and the entities, and read by local id, by identity and by any
// declared index. Every table error is a ValueError with the error's text.
#include <fmt/format.h>

#include "layout_types/entity_table.hpp"
#include "python/arguments.hpp"
#include "python/class_kit.hpp"
#include "python/classes/entity_table_members.hpp"
#include "python/conversion.hpp"
#include "python/scalar_protocol.hpp"

namespace qel::python::entity_table_members {

using namespace layout_types;
namespace sp = scalar_protocol;
namespace et = layout_types::entity_table;

namespace {

EntityTable_ table_of(PyObject* self) { return *sp::value_of(self).as<EntityTable_>(); }

template <class T>
T ok_or_raise(et::EntityResult<T> r) {
    if (!r) raise_value_error(r.error().display());
    return std::move(*r);
}

Any0_ value_argument(PyObject* obj) {
    auto v = py_to_qel_enum(obj);
    if (!v) raise_value_error(v.error());
    return *v;
}

Dict_ dict_argument(PyObject* obj) {
    auto d = value_argument(obj).narrow<Dict_>();
    if (!d) raise_value_error("The input value is not a Dict.");
    return *d;
}

PyRef optional_value(const std::optional<Any0_>& v) { return v ? into_py(*v) : PyRef::borrow(Py_None); }

std::uint64_t local_id_argument(PyObject* args, PyObject* kwargs, const char* method) {
    static constexpr const char* kParams[] = {"local_id"};
    CallArguments a = bind_arguments(method, kParams, args, kwargs);
    return ok_or_raise(et::parse_non_negative_u64(value_argument(a[0]), "local id"));
}

EntityUid_ uid_argument(PyObject* args, PyObject* kwargs, const char* method) {
    static constexpr const char* kParams[] = {"identified_entity"};
    CallArguments a = bind_arguments(method, kParams, args, kwargs);
    return *sp::value_of(a.instance(0, value_class(Any0Variant::EntityUid))).as<EntityUid_>();
}

std::pair<IndexSelector, Any0_> selector_and_key(PyObject* args, PyObject* kwargs, const char* method) {
    static constexpr const char* kParams[] = {"selector", "key"};
    CallArguments a = bind_arguments(method, kParams, args, kwargs);
    const Any0_ selector = value_argument(a[0]);
    const Any0_ key = value_argument(a[1]);
    return {ok_or_raise(et::index_selector_from_qel(selector)), key};
}

PyRef list_of(const std::vector<Any0_>& values) {
    PyRef out = PyRef::checked(PyList_New(0));
    for (const Any0_& v : values) {
        PyRef item = into_py(v);
        check_status(PyList_Append(out.get(), item.get()));
    }
    return out;
}

PyRef str_of(std::string_view s) { return sp::str_object(s); }

}  // namespace

PyRef table_new(PyTypeObject* type, PyObject* args, PyObject* kwargs) {
    if (PyTuple_Size(args) != 0)
        raise(PyExc_TypeError,
              fmt::format("EntityTable_() takes 0 positional arguments but {} were given", PyTuple_Size(args)).c_str());
    static constexpr const char* kParams[] = {"schema", "indexes", "next_local_id", "entities"};
    CallArguments a = bind_arguments("EntityTable_", kParams, args, kwargs);
    const RefinedEntityType_ schema =
        *sp::value_of(a.instance(0, value_class(Any0Variant::RefinedEntityType))).as<RefinedEntityType_>();
    const Dict_ indexes = dict_argument(a[1]);
    const Any0_ next_local_id = value_argument(a[2]);
    const Dict_ entities = dict_argument(a[3]);
    return sp::new_object(type, Any0_::from(ok_or_raise(et::from_qel_values(schema, indexes, next_local_id, entities))));
}

Py_ssize_t table_len(PyObject* self) {
    const std::uint64_t n = et::entity_count(table_of(self));
    if (n > static_cast<std::uint64_t>(PY_SSIZE_T_MAX)) raise(PyExc_OverflowError, "cannot fit 'int' into an index-sized integer");
    return static_cast<Py_ssize_t>(n);
}

PyRef entity_count(PyObject* self, PyObject*) {
    return PyRef::checked(PyLong_FromUnsignedLongLong(et::entity_count(table_of(self))));
}

PyRef next_local_id(PyObject* self, PyObject*) {
    return PyRef::checked(PyLong_FromUnsignedLongLong(ok_or_raise(et::next_local_id(table_of(self)))));
}

PyRef schema(PyObject* self, PyObject*) { return into_py(Any0_::from(ok_or_raise(et::schema(table_of(self))))); }

PyRef indexes(PyObject* self, PyObject*) {
    PyRef out = PyRef::checked(PyDict_New());
    for (const et::EntityIndexSpec& spec : ok_or_raise(et::declared_indexes(table_of(self)))) {
        PyRef key;
        if (spec.selector.is_single()) {
            key = str_of(spec.selector.names.front());
        } else {
            key = PyRef::checked(PyTuple_New(static_cast<Py_ssize_t>(spec.selector.names.size())));
            for (std::size_t i = 0; i < spec.selector.names.size(); ++i)
                PyTuple_SetItem(key.get(), static_cast<Py_ssize_t>(i), str_of(spec.selector.names[i]).release());
        }
        PyRef kind = str_of(spec.non_unique ? "non_unique" : "unique");
        check_status(PyDict_SetItem(out.get(), key.get(), kind.get()));
    }
    return out;
}

PyRef local_ids(PyObject* self, PyObject*) {
    const EntityTable_ t = table_of(self);
    const std::uint64_t n = et::entity_count(t);
    std::vector<std::uint64_t> ids;
    for (std::uint64_t i = 0; i < n; ++i) ids.push_back(ok_or_raise(et::local_id_at(t, i)));
    PyRef out = PyRef::checked(PyList_New(0));
    for (std::uint64_t id : ids) {
        PyRef item = PyRef::checked(PyLong_FromUnsignedLongLong(id));
        check_status(PyList_Append(out.get(), item.get()));
    }
    return out;
}

PyRef get(PyObject* self, PyObject* args, PyObject* kwargs) {
    const std::uint64_t id = local_id_argument(args, kwargs, "get");
    return optional_value(ok_or_raise(et::get_local(table_of(self), id)));
}

PyRef identity(PyObject* self, PyObject* args, PyObject* kwargs) {
    const std::uint64_t id = local_id_argument(args, kwargs, "identity");
    return optional_value(ok_or_raise(et::identity_local(table_of(self), id)));
}

PyRef get_identified_entity(PyObject* self, PyObject* args, PyObject* kwargs) {
    const EntityUid_ uid = uid_argument(args, kwargs, "get_identified_entity");
    return optional_value(ok_or_raise(et::get_identified_entity(table_of(self), uid)));
}

PyRef identity_identified_entity(PyObject* self, PyObject* args, PyObject* kwargs) {
    const EntityUid_ uid = uid_argument(args, kwargs, "identity_identified_entity");
    return optional_value(ok_or_raise(et::identity_identified_entity(table_of(self), uid)));
}

// The first row that the index finds: the lowest row position under a non-unique index.
PyRef get_by(PyObject* self, PyObject* args, PyObject* kwargs) {
    const auto [selector, key] = selector_and_key(args, kwargs, "get_by");
    const EntityTable_ t = table_of(self);
    const Any0_ stored = et::stored_selector_value(et::IndexTarget{selector});
    const auto rows = ok_or_raise(et::lookup_physical(t, stored, key));
    if (rows.empty()) return PyRef::borrow(Py_None);
    return into_py(ok_or_raise(et::extracted_entity_at(t, rows.front())));
}

PyRef entities_by(PyObject* self, PyObject* args, PyObject* kwargs) {
    const auto [selector, key] = selector_and_key(args, kwargs, "entities_by");
    return list_of(ok_or_raise(et::entities_by(table_of(self), selector, key)));
}

}  // namespace qel::python::entity_table_members
