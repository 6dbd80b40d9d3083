// MultiIndexTable_: an immutable table with hash indexes, as Python sees it. Everything it hands
// out (rows, lists, names) is a fresh copy: changing a returned dict never changes the table.
#include <fmt/format.h>

#include "layout_types/container_walkers.hpp"
#include "layout_types/multi_index_table.hpp"
#include "union_types/type_string.hpp"
#include "python/arguments.hpp"
#include "python/class_kit.hpp"
#include "python/classes/layout_type_calls.hpp"
#include "python/conversion.hpp"
#include "python/table_protocol.hpp"

namespace qel::python {

using namespace layout_types;
namespace sp = scalar_protocol;

namespace {

MultiIndexTable_ table_of(PyObject* self) { return *sp::value_of(self).as<MultiIndexTable_>(); }

[[noreturn]] void raise_mit(const MitError& e) { raise_value_error(e.display()); }

PyRef py_str(std::string_view text) { return sp::str_object(text); }

PyRef py_u64(std::uint64_t v) { return PyRef::checked(PyLong_FromUnsignedLongLong(v)); }

PyRef new_list() { return PyRef::checked(PyList_New(0)); }

void append(const PyRef& list, const PyRef& item) {
    if (PyList_Append(list.get(), item.get()) != 0) throw PythonErrorSet{};
}

// A row dict as a new Python dict: string keys become str, every other key and every cell the
// Python object of its value.
PyRef row_dict_to_py(const Dict_& row) {
    PyRef out = PyRef::checked(PyDict_New());
    auto items = row.items();
    while (auto kv = items.next()) {
        PyRef key = kv->first.narrow<String_>() ? py_str(kv->first.narrow<String_>()->as_str()) : into_py(kv->first);
        PyRef value = into_py(kv->second);
        if (PyDict_SetItem(out.get(), key.get(), value.get()) != 0) throw PythonErrorSet{};
    }
    return out;
}

PyRef optional_row_dict(const std::optional<Dict_>& row) {
    if (!row) return PyRef::borrow(Py_None);
    return row_dict_to_py(*row);
}

PyRef dict_list(const std::vector<Dict_>& rows) {
    PyRef out = new_list();
    for (const Dict_& r : rows) append(out, row_dict_to_py(r));
    return out;
}

PyRef values_list(const std::vector<Any0_>& cells) {
    PyRef out = new_list();
    for (const Any0_& c : cells) append(out, into_py(c));
    return out;
}

IndexSelector selector_argument(PyObject* obj) {
    auto value = py_to_qel_enum(obj);
    if (!value) raise_value_error(value.error());
    auto selector = mit_index_selector_from_qel(*value);
    if (!selector) raise_mit(selector.error());
    return *selector;
}

Any0_ key_argument(PyObject* obj) {
    auto value = py_to_qel_enum(obj);
    if (!value) raise_value_error(value.error());
    return *value;
}

// A row id counted from the end when negative; none outside the rows.
std::optional<std::uint64_t> adjusted_row(const MultiIndexTable_& t, std::int64_t r) {
    const auto n = static_cast<std::int64_t>(std::min<std::uint64_t>(mit_row_count(t), INT64_MAX));
    if (r < 0) r += n;
    if (r < 0 || r >= n) return std::nullopt;
    return static_cast<std::uint64_t>(r);
}

// ---- Construction ----

Array_ array_argument(PyObject* obj, const char* name, const char* wanted) {
    auto value = py_to_qel_enum(obj);
    if (!value) raise_value_error(value.error());
    auto array = value->narrow<Array_>();
    if (!array) raise(PyExc_TypeError, fmt::format("argument '{}': {}", name, wanted).c_str());
    return *array;
}

Dict_ dict_argument(PyObject* obj, const char* name, const char* wanted) {
    auto value = py_to_qel_enum(obj);
    if (!value) raise_value_error(value.error());
    auto dict = value->narrow<Dict_>();
    if (!dict) raise(PyExc_TypeError, fmt::format("argument '{}': {}", name, wanted).c_str());
    return *dict;
}

PyRef mit_new(PyTypeObject* type, PyObject* args, PyObject* kwargs) {
    static constexpr const char* kParams[] = {"columns", "indexes", "rows"};
    if (PyTuple_Size(args) != 0)
        raise(PyExc_TypeError,
              fmt::format("MultiIndexTable_() takes 0 positional arguments but {} were given", PyTuple_Size(args)).c_str());
    CallArguments a = bind_arguments("MultiIndexTable_", kParams, args, kwargs);
    const Array_ columns = array_argument(a[0], "columns", "expected an Array of column names");
    const Dict_ indexes = dict_argument(a[1], "indexes", "expected a Dict from selector to index kind");
    const Array_ rows = array_argument(a[2], "rows", "expected an Array of rows");
    auto table = mit_from_qel_values(columns, indexes, rows);
    if (!table) raise_mit(table.error());
    return sp::new_object(type, Any0_::from(*table));
}

// ---- Members ----

PyRef mit_repr(PyObject* self) { return py_str(mit_pretty_print(table_of(self), 0).first); }

PyRef mit_columns_py(PyObject* self, PyObject*) {
    PyRef out = new_list();
    for (const std::string& c : mit_columns(table_of(self))) append(out, py_str(c));
    return out;
}

PyRef mit_column_count(PyObject* self, PyObject*) { return py_u64(mit_columns(table_of(self)).size()); }
PyRef mit_row_count_py(PyObject* self, PyObject*) { return py_u64(mit_row_count(table_of(self))); }
PyRef mit_index_count_py(PyObject* self, PyObject*) { return py_u64(mit_index_count(table_of(self))); }

Py_ssize_t mit_len(PyObject* self) {
    const std::uint64_t n = mit_row_count(table_of(self));
    if (n > static_cast<std::uint64_t>(PY_SSIZE_T_MAX)) raise(PyExc_OverflowError, "cannot fit 'int' into an index-sized integer");
    return static_cast<Py_ssize_t>(n);
}

PyRef mit_indexes(PyObject* self, PyObject*) {
    PyRef out = PyRef::checked(PyDict_New());
    for (const IndexSpec& s : mit_index_specs(table_of(self))) {
        PyRef key;
        if (s.selector.is_single()) {
            key = py_str(s.selector.names[0]);
        } else {
            key = PyRef::checked(PyTuple_New(static_cast<Py_ssize_t>(s.selector.names.size())));
            for (std::size_t i = 0; i < s.selector.names.size(); ++i)
                PyTuple_SetItem(key.get(), static_cast<Py_ssize_t>(i), py_str(s.selector.names[i]).release());
        }
        PyRef kind = py_str(index_kind_text(s.kind));
        if (PyDict_SetItem(out.get(), key.get(), kind.get()) != 0) throw PythonErrorSet{};
    }
    return out;
}

PyRef mit_has_index_py(PyObject* self, PyObject* args, PyObject* kwargs) {
    static constexpr const char* kParams[] = {"selector"};
    CallArguments a = bind_arguments("has_index", kParams, args, kwargs);
    const IndexSelector selector = selector_argument(a[0]);
    return PyRef::borrow(mit_has_index(table_of(self), selector) ? Py_True : Py_False);
}

PyRef mit_index_kind(PyObject* self, PyObject* args, PyObject* kwargs) {
    static constexpr const char* kParams[] = {"selector"};
    CallArguments a = bind_arguments("index_kind", kParams, args, kwargs);
    const IndexSelector selector = selector_argument(a[0]);
    for (const IndexSpec& s : mit_index_specs(table_of(self)))
        if (s.selector == selector) return py_str(index_kind_text(s.kind));
    return PyRef::borrow(Py_None);
}

PyRef mit_row_ids(PyObject* self, PyObject*) {
    PyRef out = new_list();
    const std::uint64_t n = mit_row_count(table_of(self));
    for (std::uint64_t r = 0; r < n; ++r) append(out, py_u64(r));
    return out;
}

PyRef mit_row(PyObject* self, PyObject* args, PyObject* kwargs) {
    static constexpr const char* kParams[] = {"row_id"};
    CallArguments a = bind_arguments("row", kParams, args, kwargs);
    const MultiIndexTable_ t = table_of(self);
    auto r = adjusted_row(t, a.i64(0));
    if (!r) return PyRef::borrow(Py_None);
    return optional_row_dict(mit_row_dict(t, *r));
}

PyRef mit_row_values_py(PyObject* self, PyObject* args, PyObject* kwargs) {
    static constexpr const char* kParams[] = {"row_id"};
    CallArguments a = bind_arguments("row_values", kParams, args, kwargs);
    const MultiIndexTable_ t = table_of(self);
    auto r = adjusted_row(t, a.i64(0));
    if (!r) return PyRef::borrow(Py_None);
    auto cells = mit_row_values(t, *r);
    if (!cells) return PyRef::borrow(Py_None);
    return values_list(*cells);
}

PyRef mit_rows(PyObject* self, PyObject*) { return dict_list(mit_all_row_dicts(table_of(self))); }

PyRef mit_rows_with_ids(PyObject* self, PyObject*) {
    const MultiIndexTable_ t = table_of(self);
    const std::vector<std::string> columns = mit_columns(t);
    PyRef out = new_list();
    const std::uint64_t n = mit_row_count(t);
    for (std::uint64_t r = 0; r < n; ++r) {
        auto row = mit_row_dict(t, r);
        if (!row) continue;
        PyRef pair = new_list();
        append(pair, py_u64(r));
        append(pair, row_dict_to_py(*row));
        append(out, pair);
    }
    return out;
}

PyRef mit_values_rows(PyObject* self, PyObject*) {
    const MultiIndexTable_ t = table_of(self);
    PyRef out = new_list();
    const std::uint64_t n = mit_row_count(t);
    for (std::uint64_t r = 0; r < n; ++r)
        if (auto cells = mit_row_values(t, r)) append(out, values_list(*cells));
    return out;
}

struct Lookup {
    IndexSelector selector;
    Any0_ key;
};

Lookup bind_lookup(const char* name, PyObject* args, PyObject* kwargs) {
    static constexpr const char* kParams[] = {"selector", "key"};
    CallArguments a = bind_arguments(name, kParams, args, kwargs);
    IndexSelector selector = selector_argument(a[0]);
    return {std::move(selector), key_argument(a[1])};
}

std::vector<std::uint64_t> matching(const MultiIndexTable_& t, const Lookup& l) {
    auto ids = mit_matching_row_ids_by_index(t, l.selector, l.key);
    if (!ids) raise_mit(ids.error());
    return *ids;
}

PyRef mit_get_by(PyObject* self, PyObject* args, PyObject* kwargs) {
    const Lookup l = bind_lookup("get_by", args, kwargs);
    const MultiIndexTable_ t = table_of(self);
    const auto ids = matching(t, l);
    if (ids.empty()) return PyRef::borrow(Py_None);
    return optional_row_dict(mit_row_dict(t, ids[0]));
}

PyRef mit_row_id_by_py(PyObject* self, PyObject* args, PyObject* kwargs) {
    const Lookup l = bind_lookup("row_id_by", args, kwargs);
    auto id = mit_row_id_by(table_of(self), l.selector, l.key);
    if (!id) raise_mit(id.error());
    if (!*id) return PyRef::borrow(Py_None);
    return py_u64(**id);
}

PyRef mit_row_ids_by(PyObject* self, PyObject* args, PyObject* kwargs) {
    const Lookup l = bind_lookup("row_ids_by", args, kwargs);
    PyRef out = new_list();
    for (std::uint64_t r : matching(table_of(self), l)) append(out, py_u64(r));
    return out;
}

PyRef mit_rows_by(PyObject* self, PyObject* args, PyObject* kwargs) {
    const Lookup l = bind_lookup("rows_by", args, kwargs);
    auto rows = mit_row_dicts_by(table_of(self), l.selector, l.key);
    if (!rows) raise_mit(rows.error());
    return dict_list(*rows);
}

PyRef mit_getitem(PyObject* self, PyObject* item) {
    const MultiIndexTable_ t = table_of(self);
    if (PySlice_Check(item)) {
        Py_ssize_t start = 0, stop = 0, step = 0;
        if (PySlice_Unpack(item, &start, &stop, &step) != 0) throw PythonErrorSet{};
        const std::uint64_t n = mit_row_count(t);
        const Py_ssize_t len = static_cast<Py_ssize_t>(std::min<std::uint64_t>(n, PY_SSIZE_T_MAX));
        PySlice_AdjustIndices(len, &start, &stop, step);
        const std::vector<std::string> columns = mit_columns(t);
        PyRef out = new_list();
        for (Py_ssize_t i = start; step > 0 ? i < stop : i > stop; i += step)
            if (auto row = mit_row_dict(t, static_cast<std::uint64_t>(i))) append(out, row_dict_to_py(*row));
        return out;
    }
    PyObject* index = PyNumber_Check(item) ? PyNumber_Index(item) : nullptr;
    if (!index) {
        PyErr_Clear();
        raise_value_error("row index must be an integer or slice");
    }
    PyRef owned = PyRef::steal(index);
    const long long given = PyLong_AsLongLong(index);
    if (given == -1 && PyErr_Occurred()) {
        PyErr_Clear();
        raise_value_error("row index must be an integer or slice");
    }
    auto r = adjusted_row(t, given);
    std::optional<Dict_> row;
    if (r) row = mit_row_dict(t, *r);
    if (!row) raise(PyExc_IndexError, fmt::format("row index {} out of range", given).c_str());
    return row_dict_to_py(*row);
}

PyRef mit_iter(PyObject* self) {
    PyRef rows = dict_list(mit_all_row_dicts(table_of(self)));
    return PyRef::checked(PyObject_GetIter(rows.get()));
}

}  // namespace

QEL_PY_CLASS(MultiIndexTable_, kit) {
    table_protocol::add<Any0Variant::MultiIndexTable>(kit, "MultiIndexTable_", "(*, columns, indexes, rows)");
    kit.new_<&mit_new>()
        .repr<&mit_repr>()
        .length<&mit_len>()
        .getitem<&mit_getitem>()
        .iter<&mit_iter>()
        .method<&mit_columns_py>("columns", "columns($self)\n--\n\n")
        .method<&mit_column_count>("column_count", "column_count($self)\n--\n\n")
        .method<&mit_row_count_py>("row_count", "row_count($self)\n--\n\n")
        .method<&mit_index_count_py>("index_count", "index_count($self)\n--\n\n")
        .method<&mit_indexes>("indexes", "indexes($self)\n--\n\n")
        .method<&mit_has_index_py>("has_index", "has_index($self, selector)\n--\n\n")
        .method<&mit_index_kind>("index_kind", "index_kind($self, selector)\n--\n\n")
        .method<&mit_row_ids>("row_ids", "row_ids($self)\n--\n\n")
        .method<&mit_row>("row", "row($self, row_id)\n--\n\n"
                                 "Return one row as a freshly materialized dict.\n\n"
                                 "The returned dict is not a view. Mutating it does not change the table.")
        .method<&mit_row_values_py>("row_values", "row_values($self, row_id)\n--\n\n"
                                                  "Return one row's cells, in column order, as a fresh list.")
        .method<&mit_rows>("rows", "rows($self)\n--\n\n"
                                   "Return all rows as freshly materialized Python dicts.\n\n"
                                   "This is intentionally copy/materialization semantics, not view\n"
                                   "semantics. The table is immutable; mutating the returned list or row\n"
                                   "dicts never changes the table.")
        .method<&mit_rows_with_ids>("rows_with_ids", "rows_with_ids($self)\n--\n\n"
                                                     "Return `[[row_id, row_dict], ...]` with materialized row dicts.\n\n"
                                                     "Qel uses arrays/lists rather than tuples for this public shape. The row\n"
                                                     "dicts are copies for Python use, not mutable views into the table.")
        .method<&mit_values_rows>("values_rows", "values_rows($self)\n--\n\n")
        .method<&mit_get_by>("get_by", "get_by($self, selector, key)\n--\n\n")
        .method<&mit_row_id_by_py>("row_id_by", "row_id_by($self, selector, key)\n--\n\n")
        .method<&mit_row_ids_by>("row_ids_by", "row_ids_by($self, selector, key)\n--\n\n")
        .method<&mit_rows_by>("rows_by", "rows_by($self, selector, key)\n--\n\n");
}

// The layout type object's call: keywords only, each checked for its kind before the build.
PyRef layout_type_calls::construct_multi_index_table(PyObject* args, PyObject* kwargs) {
    if (PyTuple_Size(args) != 0)
        raise_value_error("In constructor 'MultiIndexTable': use keyword arguments columns=..., indexes=..., rows=...");
    if (!kwargs || PyDict_Size(kwargs) == 0)
        raise_value_error("In constructor 'MultiIndexTable': expected keyword arguments columns=..., indexes=..., rows=...");
    PyObject *k = nullptr, *v = nullptr;
    Py_ssize_t pos = 0;
    while (PyDict_Next(kwargs, &pos, &k, &v)) {
        const char* name = PyUnicode_Check(k) ? PyUnicode_AsUTF8AndSize(k, nullptr) : nullptr;
        if (!name) throw PythonErrorSet{};
        const std::string_view n(name);
        if (n != "columns" && n != "indexes" && n != "rows")
            raise_value_error(fmt::format(
                "Unexpected keyword '{}' in constructor 'MultiIndexTable'. Expected: columns, indexes, rows", n));
    }
    auto read = [&](const char* name) {
        PyObject* obj = PyDict_GetItemString(kwargs, name);
        if (!obj)
            raise_value_error(
                fmt::format("In constructor 'MultiIndexTable': missing required keyword argument '{}'", name));
        auto value = py_to_qel_enum(obj);
        if (!value) raise_value_error(value.error());
        return *value;
    };
    const Any0_ columns = read("columns"), indexes = read("indexes"), rows = read("rows");
    auto c = columns.narrow<Array_>();
    if (!c) raise_value_error("In constructor 'MultiIndexTable': columns must be an Array/list of column names");
    auto i = indexes.narrow<Dict_>();
    if (!i) raise_value_error("In constructor 'MultiIndexTable': indexes must be a Dict/dict");
    auto r = rows.narrow<Array_>();
    if (!r) raise_value_error("In constructor 'MultiIndexTable': rows must be an Array/list");
    auto table = mit_from_qel_values(*c, *i, *r);
    if (!table) raise_value_error(table.error().display());
    return into_py(Any0_::from(*table));
}

}  // namespace qel::python
