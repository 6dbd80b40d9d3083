// qelop_empty_uid_call_method and fill_in_missing_list: calling an operation named by its
// function UID, and the slot filling its argument binding uses.
#include "fx/codebase_manager/legacy_call.hpp"
#include "fx/codebase_manager/op_call.hpp"
#include "python/arguments.hpp"
#include "python/class_kit.hpp"
#include "python/conversion.hpp"
#include "python/functions.hpp"
#include "python/scalar_protocol.hpp"

namespace qel::python {
namespace {

using layout_types::Any0_;
using layout_types::Any0Variant;

// An argument converted to a value of one of the contiguous forms of a collection, else the
// argument error naming it, with `refusal` as the text.
Any0_ contiguous_argument(const CallArguments& args, std::size_t i, Any0Variant first, Any0Variant second,
                          const char* refusal) {
    auto v = py_to_qel_enum(args[i]);
    if (!v || (v->variant() != first && v->variant() != second)) {
        PyErr_SetString(PyExc_ValueError, refusal);
        raise_argument_error(args.name(i));
    }
    return *v;
}

layout_types::Array_ array_argument(const CallArguments& args, std::size_t i) {
    return *contiguous_argument(args, i, Any0Variant::Array1, Any0Variant::Array2, "The input value is not an Array.")
                .narrow<layout_types::Array_>();
}

// The text an error value is raised with: its boxed display.
std::string error_text(const Any0_& error) {
    if (auto e = error.as<layout_types::ErrorWithoutUID_>()) return e->fancy_format();
    return error.as<layout_types::ErrorWithUID_>()->fancy_format();
}

}  // namespace

QEL_PY_FUNCTION(qelop_empty_uid_call_method, "qelop_empty_uid_call_method", module, args) {
    auto held = held_value(args[0]);
    if (!held || held->variant() != Any0Variant::QelOpEmptyUID) {
        PyErr_SetString(PyExc_TypeError,
                        ("'" + type_name(Py_TYPE(args[0])) + "' object cannot be converted to 'QelOpEmptyUID_'").c_str());
        raise_argument_error(args.name(0));
    }
    const auto op = *held->as<layout_types::QelOpEmptyUID_>();
    const auto positional = array_argument(args, 1);
    const auto keyword = *contiguous_argument(args, 2, Any0Variant::Dict1, Any0Variant::Dict2, "The input value is not a Dict.")
                              .narrow<layout_types::Dict_>();
    auto result = fx::codebase_manager::qelop_empty_uid_call_method(op, positional, keyword);
    if (!result) raise_value_error(result.error());
    if (result->variant() == Any0Variant::ErrorWithoutUID || result->variant() == Any0Variant::ErrorWithUID)
        raise_value_error(error_text(*result));
    return into_py(*result);
}

QEL_PY_FUNCTION(fill_in_missing_list, "fill_in_missing_list", module, args) {
    auto filled = fx::codebase_manager::fill_in_missing_list(array_argument(args, 0), array_argument(args, 1),
                                                             array_argument(args, 2));
    if (!filled) raise_value_error(filled.error());
    return into_py(layout_types::to_any0(*filled));
}

}  // namespace qel::python
