// Date_: a calendar date held inline. Dates are equal by their encodings and have no order.
#include "layout_types/date.hpp"

#include "python/scalar_protocol.hpp"

namespace qel::python {

using layout_types::Any0_;
using layout_types::Any0Variant;
using layout_types::Date_;
namespace sp = scalar_protocol;

namespace {

Date_ date_of(PyObject* self) { return *sp::value_of(self).as<Date_>(); }

PyRef date_object(PyTypeObject* type, const std::expected<Date_, std::string>& d) {
    if (!d) raise_value_error(d.error());
    return sp::new_object(type, Any0_::from(*d));
}

PyRef date_new(PyTypeObject* type, PyObject* args, PyObject* kwargs) {
    static constexpr const char* kParams[] = {"date_str"};
    CallArguments a = bind_arguments("Date_", kParams, args, kwargs);
    return date_object(type, Date_::new_(a.str(0)));
}

PyRef date_repr(PyObject* self) { return sp::str_object(date_of(self).pretty_print()); }
PyRef date_str(PyObject* self) { return sp::str_object(date_of(self).str()); }

PyRef date_year(PyObject* self, PyObject*) { return PyRef::checked(PyLong_FromLong(date_of(self).year())); }
PyRef date_month(PyObject* self, PyObject*) { return PyRef::checked(PyLong_FromLong(date_of(self).month())); }
PyRef date_day(PyObject* self, PyObject*) { return PyRef::checked(PyLong_FromLong(date_of(self).day())); }

// An integer within [lo, hi] by the interpreter's integer conversion; otherwise its error
// (TypeError for a non-integer, OverflowError outside the range), naming the parameter.
std::int64_t argument_in_range(PyObject* o, const char* name, std::int64_t lo, std::int64_t hi) {
    const std::int64_t v = argument_i64(o, name);
    if (v < lo || v > hi) {
        PyErr_SetString(PyExc_OverflowError, "out of range integral type conversion attempted");
        raise_argument_error(name);
    }
    return v;
}

PyRef date_from_components(PyObject*, PyObject* args, PyObject* kwargs) {
    static constexpr const char* kParams[] = {"year", "month", "day"};
    CallArguments a = bind_arguments("from_components", kParams, args, kwargs);
    const auto year = static_cast<std::int16_t>(argument_in_range(a[0], "year", INT16_MIN, INT16_MAX));
    const auto month = static_cast<std::uint8_t>(argument_in_range(a[1], "month", 0, 255));
    const auto day = static_cast<std::uint8_t>(argument_in_range(a[2], "day", 0, 255));
    return date_object(value_class(Any0Variant::Date), Date_::from_components(year, month, day));
}

}  // namespace

QEL_PY_CLASS(Date_, kit) {
    sp::add_common_members<Any0Variant::Date>(kit, "Date_(date_str)\n--\n\n");
    kit.new_<&date_new>()
        .repr<&date_repr>()
        .str<&date_str>()
        .richcompare<&sp::encoding_equality_slot<Any0Variant::Date>>()
        .method<&date_year>("year", "year($self)\n--\n\n")
        .method<&date_month>("month", "month($self)\n--\n\n")
        .method<&date_day>("day", "day($self)\n--\n\n")
        .static_method<&date_from_components>("from_components", "from_components(year, month, day)\n--\n\n");
}

}  // namespace qel::python
