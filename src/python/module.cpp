// The extension module's entry point: creates `qel` once per process and fills it in its fixed
// order: the panic exception, the classes, the named type values, the functions and the two
// submodules. Importing starts no thread and touches no file, socket or environment variable.
#include <fmt/format.h>

#include <cstdint>

#include "python/binding.hpp"
#include "python/class_kit.hpp"
#include "python/functions.hpp"
#include "python/type_values.hpp"

namespace qel::python {
namespace {

// No per-module state (size 0): the interpreter then calls the entry again on a re-import,
// which hands back the module made first.
PyModuleDef g_module_def = {
    PyModuleDef_HEAD_INIT, "qel", "", 0, nullptr, nullptr, nullptr, nullptr, nullptr,
};

PyObject* g_module = nullptr;          // the module made first, kept for the process
std::int64_t g_interpreter_id = -1;    // the interpreter it was made in

void fill_module(PyObject* module) {
    PyObject* panic_type = create_panic_exception_type();
    if (!panic_type) throw PythonErrorSet{};
    check_status(PyModule_AddObjectRef(module, "PanicException", panic_type));  // not in __all__
    register_classes(module);
    run_type_value_registrations(module, {add_layout_types, add_union_types, add_other_types});
    register_functions(module);
}

PyRef module_entry() {
    const std::int64_t interpreter = PyInterpreterState_GetID(PyInterpreterState_Get());
    if (interpreter < 0) throw PythonErrorSet{};
    if (g_interpreter_id >= 0 && interpreter != g_interpreter_id) {
        raise(PyExc_ImportError,
              "qel supports one interpreter per process and is already loaded in another one");
    }
    if (g_module) return PyRef::borrow(g_module);
    PyRef module = PyRef::checked(PyModule_Create(&g_module_def));
    fill_module(module.get());  // on failure the partly filled module is dropped
    g_interpreter_id = interpreter;
    g_module = PyRef(module).release();
    return module;
}

}  // namespace
}  // namespace qel::python

extern "C" __attribute__((visibility("default"))) PyObject* PyInit_qel() {
    return qel::python::Entry<&qel::python::module_entry>::call();
}
