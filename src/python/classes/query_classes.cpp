// Query_ (a query value with optional type information) and QueryWithTypeInfo_, the object that
// Query_[[a, b]] gives and that is then called with the query value.
#include <memory>
#include <vector>

#include "layout_types/array_iterators.hpp"
#include "layout_types/container_text_forms.hpp"
#include "python/classes/identifier_and_query_constructors.hpp"
#include "python/scalar_protocol.hpp"

namespace qel::python {

using layout_types::Any0_;
using layout_types::Any0Variant;
using layout_types::Array_;
using layout_types::Query_;
namespace sp = scalar_protocol;

namespace {

bool has_two_elements(const Array_& array) {
    layout_types::ArrayIterator it = array.into_iter();
    std::size_t n = 0;
    while (n < 3 && it.next()) ++n;
    return n == 2;
}

Any0_ converted(PyObject* obj) {
    auto v = py_to_qel_enum(obj);
    if (!v) raise_value_error(v.error());
    return *v;
}

// The type information given from Python: an array of exactly two values, refused with the
// caller's two messages.
Array_ type_info_array(PyObject* obj, const char* not_array, const char* not_two) {
    const Any0_ info = converted(obj);
    auto array = info.narrow<Array_>();
    if (!array) raise_value_error(not_array);
    if (!has_two_elements(*array)) raise_value_error(not_two);
    return *array;
}

// Query_ value from a query value and the type information object (none or None: nil).
Query_ make_query(PyObject* query_value, PyObject* type_info, const char* not_array) {
    const Any0_ value = converted(query_value);
    if (!type_info || type_info == Py_None) return Query_::new_(value);
    const Array_ info = type_info_array(type_info, not_array, "Query type_info must contain exactly two values");
    return Query_::with_type_info(info, value);
}

Query_ query_of(PyObject* self) { return *sp::value_of(self).as<Query_>(); }

PyRef query_new(PyTypeObject* type, PyObject* args, PyObject* kwargs) {
    static const char* kParams[] = {"query_value", "type_info", nullptr};
    PyObject* query_value = nullptr;
    PyObject* type_info = nullptr;
    if (!PyArg_ParseTupleAndKeywords(args, kwargs, "O|O:Query_", const_cast<char**>(kParams), &query_value, &type_info))
        throw PythonErrorSet{};
    const Query_ q = make_query(query_value, type_info, "Query type_info must be None or a two-element list or tuple");
    return sp::new_object(type, Any0_::from(q));
}

// Calling a query: the same type information with a new query value.
PyRef query_call(PyObject* self, PyObject* args, PyObject* kwargs) {
    static constexpr const char* kParams[] = {"query_value"};
    CallArguments a = bind_arguments("__call__", kParams, args, kwargs);
    const Any0_ value = converted(a[0]);
    auto q = Query_::from_parts(query_of(self).type_info(), value);
    if (!q) raise_value_error(q.error());
    return into_py(Any0_::from(*q));
}

PyRef query_type_info(PyObject* self, PyObject*) {
    const Any0_ info = query_of(self).type_info();
    if (info.variant() == Any0Variant::Nil) return PyRef::borrow(Py_None);
    return into_py(info);
}

PyRef query_query_value(PyObject* self, PyObject*) { return into_py(query_of(self).query_value()); }

PyRef query_repr(PyObject* self) { return sp::str_object(query_of(self).pretty_print(0, false).first); }

// QueryWithTypeInfo_ keeps its own copy of the array's bytes: it lives as long as Python keeps
// it, beyond the call that made it.
struct QueryWithTypeInfoObject {
    PyObject_HEAD
    std::vector<std::uint8_t>* type_info;
};

Array_ held_array(PyObject* self) {
    const auto* bytes = reinterpret_cast<QueryWithTypeInfoObject*>(self)->type_info;
    return *layout_types::qel_value_from_pointer_no_copy(bytes->data()).narrow<Array_>();
}

PyRef with_type_info_call(PyObject* self, PyObject* args, PyObject* kwargs) {
    static constexpr const char* kParams[] = {"query_value"};
    CallArguments a = bind_arguments("__call__", kParams, args, kwargs);
    const Any0_ value = converted(a[0]);
    return into_py(Any0_::from(Query_::with_type_info(held_array(self), value)));
}

PyRef with_type_info_repr(PyObject* self) {
    return sp::str_object("Query_" + layout_types::array_pretty_print(held_array(self), 0, false).first);
}

PyRef with_type_info_new(PyTypeObject*, PyObject*, PyObject*) {
    raise(PyExc_TypeError, "cannot create 'qel.QueryWithTypeInfo_' instances");
}

void with_type_info_dealloc(PyObject* self) {
    delete reinterpret_cast<QueryWithTypeInfoObject*>(self)->type_info;
    free_instance(self);
}

PyTypeObject* query_with_type_info_type() {
    static PyTypeObject* type = [] {
        ClassKit kit("qel.QueryWithTypeInfo_");
        kit.basic_size(sizeof(QueryWithTypeInfoObject))
            .new_<&with_type_info_new>()
            .call<&with_type_info_call>()
            .repr<&with_type_info_repr>()
            .dealloc<&with_type_info_dealloc>();
        return reinterpret_cast<PyTypeObject*>(kit.build().release());
    }();
    return type;
}

PyRef query_class_getitem(PyObject*, PyObject* args, PyObject* kwargs) {
    static constexpr const char* kParams[] = {"type_info"};
    CallArguments a = bind_arguments("__class_getitem__", kParams, args, kwargs);
    const Array_ info = type_info_array(a[0], "Query_[...] requires a two-element list or tuple",
                                       "Query_[...] requires exactly two type-info values");
    const auto encoding = info.to_bytes();
    auto copy = std::make_unique<std::vector<std::uint8_t>>(encoding.begin(), encoding.end());
    PyTypeObject* type = query_with_type_info_type();
    auto alloc = reinterpret_cast<allocfunc>(PyType_GetSlot(type, Py_tp_alloc));
    PyObject* obj = alloc(type, 0);
    if (!obj) throw PythonErrorSet{};
    reinterpret_cast<QueryWithTypeInfoObject*>(obj)->type_info = copy.release();
    return PyRef::steal(obj);
}

}  // namespace

PyRef query_layout_call(PyObject* args, PyObject* kwargs) {
    const Py_ssize_t k = kwargs ? PyDict_Size(kwargs) : 0;
    PyObject* keyword = k ? PyDict_GetItemString(kwargs, "type_info") : nullptr;
    if (k != 0 && (k != 1 || !keyword)) raise_value_error("Query accepts only the type_info keyword argument");
    const Py_ssize_t n = PyTuple_Size(args);
    if (n != 1 && n != 2) raise_value_error("Query expects query_value and optional type_info");
    const Any0_ value = converted(PyTuple_GetItem(args, 0));
    if (n == 2 && keyword) raise_value_error("Query received type_info both positionally and by keyword");
    PyObject* type_info = n == 2 ? PyTuple_GetItem(args, 1) : keyword;
    if (!type_info || type_info == Py_None) return into_py(Any0_::from(Query_::new_(value)));
    const Array_ info = type_info_array(type_info, "Query type_info must be a two-element list or tuple",
                                        "Query type_info must contain exactly two values");
    return into_py(Any0_::from(Query_::with_type_info(info, value)));
}

QEL_PY_CLASS(Query_, kit) {
    kit.doc("Query_(query_value, type_info=None)\n--\n\n")
        .new_<&query_new>()
        .call<&query_call>()
        .repr<&query_repr>()
        .hash<&sp::hash>()
        .richcompare<&sp::encoding_equality_slot<Any0Variant::Query>>()
        .static_method<&query_class_getitem>("__class_getitem__", "__class_getitem__(type_info)\n--\n\n")
        .method<&query_type_info>("type_info", "type_info($self)\n--\n\n")
        .method<&query_query_value>("query_value", "query_value($self)\n--\n\n")
        .method<&sp::size>("size", "size($self)\n--\n\n")
        .method<&sp::to_bytes>("to_bytes", "to_bytes($self)\n--\n\n")
        .static_method<&sp::from_bytes<Any0Variant::Query>>("from_bytes", "from_bytes(x)\n--\n\n");
}

}  // namespace qel::python
