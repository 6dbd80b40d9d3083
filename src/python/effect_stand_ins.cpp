// Stand-ins from Python for effects whose subsystems are not built yet (see
// fx/effect_dispatch/pending_handlers.hpp): a dict `_stand_in_effects` set on the native module,
// from an effect's name without "FX." to a callable that takes the FX instance and returns the
// effect's result. Names it does not hold keep answering "not yet implemented". A failure of the
// callable stops the effect with the Python error's text.
#include "fx/effect_dispatch/pending_handlers.hpp"
#include "kit/panic.hpp"
#include "python/conversion.hpp"
#include "python/gil.hpp"

namespace qel::python {
namespace {

std::optional<layout_types::Any0_> python_stand_in(std::string_view name, const layout_types::FXInstance_& instance) {
    if (!Py_IsInitialized()) return std::nullopt;
    gil::Acquire lock;
    PyObject* module = PyImport_AddModule("qel.qel");  // borrowed; none before the module exists
    if (!module) {
        PyErr_Clear();
        return std::nullopt;
    }
    PyRef table = PyRef::steal(PyObject_GetAttrString(module, "_stand_in_effects"));
    if (!table || !PyDict_Check(table.get())) {
        PyErr_Clear();
        return std::nullopt;
    }
    PyRef key = PyRef::checked(PyUnicode_FromStringAndSize(name.data(), static_cast<Py_ssize_t>(name.size())));
    PyObject* handler = PyDict_GetItem(table.get(), key.get());  // borrowed
    if (!handler) return std::nullopt;
    PyRef argument = into_py(layout_types::Any0_::from(instance));
    PyRef answer = PyRef::steal(PyObject_CallFunctionObjArgs(handler, argument.get(), nullptr));
    if (!answer) qel::panic(take_python_error_text());
    // The answer outlives the Python object it came from: its bytes go onto the shelf.
    auto value = py_to_qel_enum_detached(answer.get());
    if (!value) qel::panic(value.error());
    return *value;
}

const bool g_installed = [] {
    fx::effect_dispatch::set_pending_fx_stand_in(&python_stand_in);
    return true;
}();

}  // namespace
}  // namespace qel::python
