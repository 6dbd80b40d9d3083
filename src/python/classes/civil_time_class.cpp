// CivilTime_: a time of day (hour, minute, second), held inline; compares only with its own
// kind, ordered by (hour, minute, second).
#include <algorithm>

#include "python/classes/scalar_constructors.hpp"
#include "python/scalar_protocol.hpp"

namespace qel::python {

using layout_types::Any0_;
using layout_types::Any0Variant;
using layout_types::CivilTime_;
namespace sp = scalar_protocol;

namespace {

CivilTime_ time_of(PyObject* self) { return *sp::value_of(self).as<CivilTime_>(); }

PyRef civil_time_new(PyTypeObject* type, PyObject* args, PyObject* kwargs) {
    static constexpr const char* kParams[] = {"time_str"};
    CallArguments a = bind_arguments("CivilTime_", kParams, args, kwargs);
    return sp::new_object(type, *scalar_new_py(Any0Variant::CivilTime, a[0]));
}

PyRef civil_time_repr(PyObject* self) { return sp::str_object(time_of(self).repr()); }
PyRef civil_time_str(PyObject* self) { return sp::str_object(time_of(self).str()); }

PyRef civil_time_hour(PyObject* self, PyObject*) { return PyRef::checked(PyLong_FromLong(time_of(self).hour())); }
PyRef civil_time_minute(PyObject* self, PyObject*) { return PyRef::checked(PyLong_FromLong(time_of(self).minute())); }
PyRef civil_time_second(PyObject* self, PyObject*) { return PyRef::checked(PyLong_FromLong(time_of(self).second())); }

// One byte 0 to 255 by the interpreter's integer conversion; otherwise its error (TypeError for
// a non-integer, OverflowError outside the byte's range), naming the parameter.
std::uint8_t argument_u8(PyObject* o, const char* name) {
    std::int64_t v = argument_i64(o, name);
    if (v < 0 || v > 255) {
        PyErr_SetString(PyExc_OverflowError, "out of range integral type conversion attempted");
        raise_argument_error(name);
    }
    return static_cast<std::uint8_t>(v);
}

PyRef civil_time_from_components(PyObject*, PyObject* args, PyObject* kwargs) {
    static constexpr const char* kParams[] = {"hour", "minute", "second"};
    CallArguments a = bind_arguments("from_components", kParams, args, kwargs);
    const std::uint8_t h = argument_u8(a[0], "hour"), m = argument_u8(a[1], "minute"), s = argument_u8(a[2], "second");
    auto t = CivilTime_::from_components(h, m, s);
    if (!t) raise_value_error(t.error());
    return into_py(Any0_::from(*t));
}

PyRef civil_time_compare(PyObject* self, PyObject* other, int op) {
    if (!sp::is_instance_of(other, Any0Variant::CivilTime)) return not_implemented();
    const auto a = time_of(self).bytes, b = time_of(other).bytes;
    // Bytes 1..3 are hour, minute, second: their lexicographic order is the time order.
    const auto order = std::lexicographical_compare_three_way(a.begin() + 1, a.end(), b.begin() + 1, b.end());
    bool result = false;
    switch (op) {
    case Py_EQ: result = a == b; break;
    case Py_NE: result = a != b; break;
    case Py_LT: result = order < 0; break;
    case Py_LE: result = order <= 0; break;
    case Py_GT: result = order > 0; break;
    default: result = order >= 0; break;
    }
    return PyRef::borrow(result ? Py_True : Py_False);
}

}  // namespace

QEL_PY_CLASS(CivilTime_, kit) {
    sp::add_common_members<Any0Variant::CivilTime>(kit, "CivilTime_(time_str)\n--\n\n");
    kit.new_<&civil_time_new>()
        .repr<&civil_time_repr>()
        .str<&civil_time_str>()
        .richcompare<&civil_time_compare>()
        .method<&civil_time_hour>("hour", "hour($self)\n--\n\n")
        .method<&civil_time_minute>("minute", "minute($self)\n--\n\n")
        .method<&civil_time_second>("second", "second($self)\n--\n\n")
        .static_method<&civil_time_from_components>("from_components",
                                                    "from_components(hour, minute, second)\n--\n\n");
}

}  // namespace qel::python
