#pragma once
// The module's functions. Their names, parameters, calling conventions and docstrings are the
// module's fixed surface (functions.cpp); their bodies are given from their own files:
//
//     QEL_PY_FUNCTION(parse_platonic_uid, "parse_platonic_uid", module, args) {
//         std::string_view text = args.str(0);  // TypeError "argument 'uid_string': ..."
//         ...
//         return PyRef::checked(PyBytes_FromStringAndSize(...));
//     }
//
// A submodule function is named "submodule.function" ("function_specification_store.get").
// The arguments are bound by name before the body runs, so a missing, surplus or unknown
// argument never reaches it; a function without parameters gets an empty `args`. A function
// without a registered body answers with the panic "not yet implemented".
#include <Python.h>

#include "python/arguments.hpp"
#include "python/binding.hpp"

namespace qel::python {

// The owning module is `module` (the submodule for a submodule function).
using FunctionBody = PyRef (*)(PyObject* module, const CallArguments& args);

struct FunctionRegistrar {
    FunctionRegistrar(const char* qualified_name, FunctionBody body) noexcept;
};

#define QEL_PY_FUNCTION(identifier, qualified_name, module, args)                               \
    static ::qel::python::PyRef qel_py_function_body_##identifier(                              \
        PyObject* module, const ::qel::python::CallArguments& args);                            \
    static const ::qel::python::FunctionRegistrar qel_py_function_registrar_##identifier(      \
        qualified_name, &qel_py_function_body_##identifier);                                   \
    static ::qel::python::PyRef qel_py_function_body_##identifier(                              \
        [[maybe_unused]] PyObject* module, [[maybe_unused]] const ::qel::python::CallArguments& args)

// Adds the module functions in order, then the submodules `function_specification_store` and
// `monkey_patching_rs` with theirs. Throws `PythonErrorSet` on failure.
void register_functions(PyObject* module);

}  // namespace qel::python
