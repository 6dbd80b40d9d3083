// The extension module's entry point.
#include "python/binding.hpp"

#include "kit/panic.hpp"

namespace qel::python {
namespace {

PyObject* inspect(PyObject*, PyObject* args, PyObject* kwargs) {
    return guarded([&]() -> PyObject* {
        static const char* names[] = {"object", nullptr};
        PyObject* object = nullptr;
        if (!PyArg_ParseTupleAndKeywords(args, kwargs, "O:inspect", const_cast<char**>(names), &object))
            throw PythonErrorSet{};
        qel::panic("not yet implemented");
    });
}

PyMethodDef g_functions[] = {
    {"inspect", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(inspect)),
     METH_VARARGS | METH_KEYWORDS, "inspect(object)\n--\n\n"},
    {nullptr, nullptr, 0, nullptr},
};

PyModuleDef g_module_def = {
    PyModuleDef_HEAD_INIT, "qel", "", -1, g_functions, nullptr, nullptr, nullptr, nullptr,
};

}  // namespace
}  // namespace qel::python

extern "C" __attribute__((visibility("default"))) PyObject* PyInit_qel() {
    using namespace qel::python;
    return guarded([]() -> PyObject* {
        PyRef module = PyRef::steal(PyModule_Create(&g_module_def));
        if (!module) throw PythonErrorSet{};
        PyObject* panic_type = create_panic_exception_type();
        if (!panic_type) throw PythonErrorSet{};
        Py_INCREF(panic_type);
        if (PyModule_AddObject(module.get(), "PanicException", panic_type) < 0) {
            Py_DECREF(panic_type);
            throw PythonErrorSet{};
        }
        PyRef all = PyRef::steal(Py_BuildValue("[s]", "inspect"));
        if (!all || PyModule_AddObject(module.get(), "__all__", all.get()) < 0) throw PythonErrorSet{};
        all.release();
        return module.release();
    });
}
