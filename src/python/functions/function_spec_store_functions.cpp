// The submodule `function_specification_store`: get, snapshot, merge and insert over the legacy
// function specification store.
#include "fx/codebase_manager/function_spec_store.hpp"
#include "fx/dbms/dict3_image.hpp"
#include "python/arguments.hpp"
#include "python/conversion.hpp"
#include "python/functions.hpp"
#include "python/scalar_protocol.hpp"
#include "python/class_kit.hpp"

namespace qel::python {
namespace {

using layout_types::Any0_;
using layout_types::Any0Variant;

// The key argument: an object of a value class holding an entity snapshot.
layout_types::EntitySnapshot_ snapshot_argument(const CallArguments& args, std::size_t i) {
    PyObject* obj = args[i];
    const Any0_* v = is_value_class(Py_TYPE(obj)) ? &scalar_protocol::value_of(obj) : nullptr;
    if (!v || v->variant() != Any0Variant::EntitySnapshot) {
        PyErr_SetString(PyExc_TypeError,
                        ("'" + type_name(Py_TYPE(args[i])) + "' object cannot be converted to 'EntitySnapshot_'").c_str());
        raise_argument_error(args.name(i));
    }
    return *v->as<layout_types::EntitySnapshot_>();
}

// A dict value in the contiguous forms, from a value object or a Python object that converts.
layout_types::Dict_ contiguous_dict_argument(PyObject* obj) {
    auto v = py_to_qel_enum(obj);
    if (!v || (v->variant() != Any0Variant::Dict1 && v->variant() != Any0Variant::Dict2))
        raise_value_error("The input value is not a Dict.");
    return *v->narrow<layout_types::Dict_>();
}

PyRef value_object(const Any0_& v) { return scalar_protocol::new_object(value_class(v.variant()), v); }

}  // namespace

QEL_PY_FUNCTION(function_spec_get, "function_specification_store.get", module, args) {
    auto found = fx::codebase_manager::get_from_function_spec_store(snapshot_argument(args, 0));
    if (!found) raise_value_error(found.error());
    return value_object(layout_types::to_any0(*found));
}

QEL_PY_FUNCTION(function_spec_snapshot, "function_specification_store.snapshot", module, args) {
    const auto pairs = fx::codebase_manager::function_specification_store().snapshot();
    return value_object(fx::dbms::dict3_on_shelf(pairs));
}

QEL_PY_FUNCTION(function_spec_merge, "function_specification_store.merge", module, args) {
    fx::codebase_manager::merge_into_function_spec_store(contiguous_dict_argument(args[0]));
    return PyRef::borrow(Py_None);
}

// The value is stored as given, as long as it is an array: `get` and the call path read a
// function's specification as an array of method specifications, so anything else would be a
// key that is present and yet never found.
QEL_PY_FUNCTION(function_spec_insert, "function_specification_store.insert", module, args) {
    const auto key = snapshot_argument(args, 0);
    auto value = py_to_qel_enum(args[1]);
    if (!value || !value->narrow<layout_types::Array_>()) raise_value_error("The input value is not an Array.");
    fx::codebase_manager::insert_into_function_spec_store(key, *value);
    return PyRef::borrow(Py_None);
}

}  // namespace qel::python
