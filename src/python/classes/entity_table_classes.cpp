// EntityTable_ and EntityStore_ as Python sees them, and their layout type objects' calls. The
// table's constructor and look-ups are in entity_table_members.cpp.
#include <fmt/format.h>

#include "layout_types/entity_store.hpp"
#include "layout_types/entity_table.hpp"
#include "layout_types/container_walkers.hpp"
#include "python/arguments.hpp"
#include "various/memory/builders.hpp"
#include "python/class_kit.hpp"
#include "python/classes/entity_table_members.hpp"
#include "python/classes/layout_type_calls.hpp"
#include "python/conversion.hpp"
#include "python/table_protocol.hpp"

namespace qel::python {

using namespace layout_types;
namespace sp = scalar_protocol;
namespace store = layout_types::entity_store;

namespace {

EntityStore_ store_of(PyObject* self) { return *sp::value_of(self).as<EntityStore_>(); }

PyRef table_repr(PyObject* self) {
    return sp::str_object(entity_table::pretty_print(*sp::value_of(self).as<EntityTable_>(), 0).first);
}

PyRef store_repr(PyObject* self) { return sp::str_object(store::pretty_print(store_of(self), 0).first); }

[[noreturn]] void raise_store(const store::EntityStoreError& e) { raise_value_error(e.display()); }

Dict_ tables_or_raise(PyObject* self) {
    auto d = store::tables(store_of(self));
    if (!d) raise_store(d.error());
    return *d;
}

PyRef store_tables(PyObject* self, PyObject*) { return into_py(to_any0(tables_or_raise(self))); }

EntityType_ entity_type_argument(const char* method, PyObject* args, PyObject* kwargs) {
    static constexpr const char* kParams[] = {"entity_type"};
    CallArguments a = bind_arguments(method, kParams, args, kwargs);
    return *sp::value_of(a.instance(0, value_class(Any0Variant::EntityType))).as<EntityType_>();
}

std::optional<EntityTable_> table_or_raise(PyObject* self, const EntityType_& type) {
    auto t = store::table(store_of(self), type);
    if (!t) raise_store(t.error());
    return *t;
}

PyRef store_table(PyObject* self, PyObject* args, PyObject* kwargs) {
    auto t = table_or_raise(self, entity_type_argument("table", args, kwargs));
    if (!t) return PyRef::borrow(Py_None);
    return into_py(Any0_::from(*t));
}

PyRef store_getitem(PyObject* self, PyObject* key) {
    const EntityType_ type = *sp::value_of(argument_instance(key, value_class(Any0Variant::EntityType), "entity_type"))
                                  .as<EntityType_>();
    auto t = table_or_raise(self, type);
    if (!t) raise_value_error(fmt::format("EntityStore has no table for {}", type.pretty_print().first));
    return into_py(Any0_::from(*t));
}

PyRef store_entity_types(PyObject* self, PyObject*) {
    std::vector<Any0_> types;
    auto items = tables_or_raise(self).keys();
    while (auto k = items.next()) types.push_back(*k);
    return into_py(to_any0(various::memory::array_from_iter(types)));
}

Py_ssize_t store_len(PyObject* self) {
    const std::uint64_t n = tables_or_raise(self).length();
    if (n > static_cast<std::uint64_t>(PY_SSIZE_T_MAX)) raise(PyExc_OverflowError, "cannot fit 'int' into an index-sized integer");
    return static_cast<Py_ssize_t>(n);
}

// Keywords only, each one known, all present; a missing one is named in the order of `names`.
void check_keywords(PyObject* args, PyObject* kwargs, const char* layout, std::span<const char* const> names,
                    const char* positional, const char* none, const char* expected) {
    if (PyTuple_Size(args) != 0) raise_value_error(fmt::format("In constructor '{}': {}", layout, positional));
    if (!kwargs || PyDict_Size(kwargs) == 0) raise_value_error(fmt::format("In constructor '{}': {}", layout, none));
    PyObject *k = nullptr, *v = nullptr;
    Py_ssize_t pos = 0;
    while (PyDict_Next(kwargs, &pos, &k, &v)) {
        const char* name = PyUnicode_Check(k) ? PyUnicode_AsUTF8AndSize(k, nullptr) : nullptr;
        if (!name) throw PythonErrorSet{};
        if (std::find_if(names.begin(), names.end(), [&](const char* n) { return std::string_view(n) == name; }) ==
            names.end())
            raise_value_error(fmt::format("Unexpected keyword '{}' in constructor '{}'. Expected: {}", name, layout, expected));
    }
    // Every keyword is present before any is converted.
    for (const char* name : names)
        if (!PyDict_GetItemString(kwargs, name))
            raise_value_error(fmt::format("In constructor '{}': missing {}", layout, name));
}

Any0_ keyword_value(PyObject* kwargs, const char* name) {
    PyObject* obj = PyDict_GetItemString(kwargs, name);
    auto value = py_to_qel_enum(obj);
    if (!value) raise_value_error(value.error());
    return *value;
}

}  // namespace

QEL_PY_CLASS(EntityTable_, kit) {
    namespace m = entity_table_members;
    table_protocol::add<Any0Variant::EntityTable>(kit, "EntityTable_", "(*, schema, indexes, next_local_id, entities)");
    kit.repr<&table_repr>()
        .new_<&m::table_new>()
        .length<&m::table_len>()
        .method<&m::entity_count>("entity_count", "entity_count($self)\n--\n\n")
        .method<&m::next_local_id>("next_local_id", "next_local_id($self)\n--\n\n")
        .method<&m::schema>("schema", "schema($self)\n--\n\n")
        .method<&m::indexes>("indexes", "indexes($self)\n--\n\n")
        .method<&m::local_ids>("local_ids", "local_ids($self)\n--\n\n")
        .method<&m::get>("get", "get($self, local_id)\n--\n\n")
        .method<&m::identity>("identity", "identity($self, local_id)\n--\n\n")
        .method<&m::get_identified_entity>("get_identified_entity", "get_identified_entity($self, identified_entity)\n--\n\n")
        .method<&m::identity_identified_entity>("identity_identified_entity",
                                                "identity_identified_entity($self, identified_entity)\n--\n\n")
        .method<&m::get_by>("get_by", "get_by($self, selector, key)\n--\n\n")
        .method<&m::entities_by>("entities_by", "entities_by($self, selector, key)\n--\n\n");
}

QEL_PY_CLASS(EntityStore_, kit) {
    table_protocol::add<Any0Variant::EntityStore>(kit, "EntityStore_", nullptr);
    kit.no_constructor()
        .repr<&store_repr>()
        .length<&store_len>()
        .getitem<&store_getitem>()
        .method<&store_tables>("tables", "tables($self)\n--\n\n")
        .method<&store_table>("table", "table($self, entity_type)\n--\n\n")
        .method<&store_entity_types>("entity_types", "entity_types($self)\n--\n\n");
}

PyRef layout_type_calls::construct_entity_table(PyObject* args, PyObject* kwargs) {
    static constexpr const char* kNames[] = {"schema", "indexes", "next_local_id", "entities"};
    constexpr const char* L = "EntityTable";
    check_keywords(args, kwargs, L, kNames, "use keyword arguments schema=..., indexes=..., next_local_id=..., entities=...",
                   "expected keyword arguments schema, indexes, next_local_id, entities",
                   "schema, indexes, next_local_id, entities");
    const Any0_ schema = keyword_value(kwargs, "schema");
    const Any0_ indexes = keyword_value(kwargs, "indexes");
    const Any0_ next_local_id = keyword_value(kwargs, "next_local_id");
    const Any0_ entities = keyword_value(kwargs, "entities");
    auto s = schema.as<RefinedEntityType_>();
    if (!s) raise_value_error("In constructor 'EntityTable': schema must be a RefinedEntityType");
    auto i = indexes.narrow<Dict_>();
    if (!i) raise_value_error("In constructor 'EntityTable': indexes must be a Dict");
    auto e = entities.narrow<Dict_>();
    if (!e) raise_value_error("In constructor 'EntityTable': entities must be a Dict");
    auto table = entity_table::from_qel_values(*s, *i, next_local_id, *e);
    if (!table) raise_value_error(table.error().display());
    return into_py(Any0_::from(*table));
}

PyRef layout_type_calls::construct_entity_store(PyObject* args, PyObject* kwargs) {
    static constexpr const char* kNames[] = {"tables"};
    constexpr const char* L = "EntityStore";
    check_keywords(args, kwargs, L, kNames, "use keyword argument tables=...", "expected keyword argument tables=...",
                   "tables");
    const Any0_ tables = keyword_value(kwargs, "tables");
    auto d = tables.narrow<Dict_>();
    if (!d) raise_value_error("In constructor 'EntityStore': tables must be a Dict");
    auto s = store::from_qel_values(*d);
    if (!s) raise_store(s.error());
    return into_py(Any0_::from(*s));
}

}  // namespace qel::python
