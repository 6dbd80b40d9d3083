// monkey_patching_rs.combine_qelopchain_qelopchain: two chains concatenated for the pipe
// operator written in Python.
#include "fx/codebase_manager/pipeline_values.hpp"
#include "python/arguments.hpp"
#include "python/class_kit.hpp"
#include "python/conversion.hpp"
#include "python/functions.hpp"
#include "python/scalar_protocol.hpp"

namespace qel::python {
namespace {

layout_types::QelOpChain_ chain_argument(const CallArguments& args, std::size_t i) {
    auto held = held_value(args[i]);
    if (!held || held->variant() != layout_types::Any0Variant::QelOpChain) {
        PyErr_SetString(PyExc_TypeError,
                        ("'" + type_name(Py_TYPE(args[i])) + "' object cannot be converted to 'QelOpChain_'").c_str());
        raise_argument_error(args.name(i));
    }
    return *held->as<layout_types::QelOpChain_>();
}

}  // namespace

QEL_PY_FUNCTION(combine_qelopchain_qelopchain, "monkey_patching_rs.combine_qelopchain_qelopchain", module, args) {
    const auto a = chain_argument(args, 0);
    const auto b = chain_argument(args, 1);
    return into_py(layout_types::Any0_::from(fx::codebase_manager::combine_qelopchain_qelopchain(a, b)));
}

}  // namespace qel::python
