// Time_: a point in time (10-nanosecond ticks), held inline; compares only with its own kind,
// ordered by the signed tick count. No arithmetic.
#include "layout_types/time.hpp"

#include "python/classes/scalar_constructors.hpp"
#include "python/scalar_protocol.hpp"

namespace qel::python {

using layout_types::Any0_;
using layout_types::Any0Variant;
using layout_types::Time_;
namespace sp = scalar_protocol;

namespace {

Time_ time_of(PyObject* self) { return *sp::value_of(self).as<Time_>(); }

PyRef time_new(PyTypeObject* type, PyObject* args, PyObject* kwargs) {
    static constexpr const char* kParams[] = {"datetime_str"};
    CallArguments a = bind_arguments("Time_", kParams, args, kwargs);
    return sp::new_object(type, *scalar_new_py(Any0Variant::Time, a[0]));
}

PyRef time_repr(PyObject* self) { return sp::str_object(time_of(self).pretty_print()); }

PyRef time_to_underlying_i64(PyObject* self, PyObject*) {
    return PyRef::checked(PyLong_FromLongLong(time_of(self).to_underlying_i64()));
}

// Unix seconds by the interpreter's float conversion, leap-second corrected before 2017.
PyRef time_from_unix_timestamp(PyObject*, PyObject* args, PyObject* kwargs) {
    static constexpr const char* kParams[] = {"ts"};
    CallArguments a = bind_arguments("from_unix_timestamp", kParams, args, kwargs);
    const double seconds = PyFloat_AsDouble(a[0]);
    if (seconds == -1.0 && PyErr_Occurred()) raise_argument_error("ts");
    return into_py(Any0_::from(Time_::from_unix_timestamp(seconds)));
}

PyRef time_compare(PyObject* self, PyObject* other, int op) {
    if (!sp::is_instance_of(other, Any0Variant::Time)) return not_implemented();
    const Time_ a = time_of(self), b = time_of(other);
    const int order = layout_types::time::compare(a.to_underlying_i64(), b.to_underlying_i64());
    bool result = false;
    switch (op) {
    case Py_EQ: result = a.bytes == b.bytes; break;
    case Py_NE: result = a.bytes != b.bytes; break;
    case Py_LT: result = order < 0; break;
    case Py_LE: result = order <= 0; break;
    case Py_GT: result = order > 0; break;
    default: result = order >= 0; break;
    }
    return PyRef::borrow(result ? Py_True : Py_False);
}

}  // namespace

QEL_PY_CLASS(Time_, kit) {
    sp::add_common_members<Any0Variant::Time>(kit, "Time_(datetime_str)\n--\n\n");
    kit.new_<&time_new>()
        .repr<&time_repr>()
        .richcompare<&time_compare>()
        .method<&time_to_underlying_i64>("to_underlying_i64", "to_underlying_i64($self)\n--\n\n")
        .static_method<&time_from_unix_timestamp>("from_unix_timestamp", "from_unix_timestamp(ts)\n--\n\n");
}

}  // namespace qel::python
