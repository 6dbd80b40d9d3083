// FType_, FsType_ and FXSymbolType_: three payload-free values ("F", "Fs", "FX") that exist for
// their attribute access. FX.Name names the effect type Name; an object made in Python code
// carries nothing but its two header bytes.
#include <string>

#include "fx/codebase_manager/pipeline_values.hpp"
#include "fx/type_store_manager/entity_type_encoding.hpp"
#include "kit/panic.hpp"
#include "layout_types/pipeline_values.hpp"
#include "python/classes/type_protocol.hpp"
#include "python/key_attribute_error.hpp"
#include "python/scalar_protocol.hpp"
#include "various/memory/builders.hpp"

namespace qel::python {

using layout_types::Any0_;
using layout_types::Any0Variant;
namespace sp = scalar_protocol;
namespace tp = type_protocol;

namespace {

template <class L>
PyRef marker_new(PyTypeObject* type, PyObject* args, PyObject* kwargs) {
    const auto& layout = layout_types::kLayouts[static_cast<std::size_t>(L::kVariant)];
    const std::string function_name = std::string(layout.name) + "_";
    bind_arguments(function_name.c_str(), {}, args, kwargs);
    L marker;
    marker.bytes = {layout.header0, layout.header1};
    return sp::new_object(type, Any0_::from(marker));
}

// The operations `field` and `fields`, named by their functions' snapshot UIDs.
constexpr std::string_view kFieldOp = "\xF0\x9F\xA7\x8A-3a551f2bea454c287346-547665765756754367657671";
constexpr std::string_view kFieldsOp = "\xF0\x9F\xA7\x8A-9540b94455dcc0745a42-547665765756754367657671";

// F.name and Fs.name: every attribute of an instance, the class's method names included (they
// stay reachable through the class), is a field name. The result is the operation with the name
// curried, one pipeline stage waiting for the entity piped into it.
template <const std::string_view& Uid>
PyRef field_chain_getattro(PyObject*, PyObject* name) {
    const std::string_view field_name = argument_str(name, "field_name");
    auto op = layout_types::qelop_empty_uid_new(Uid);
    if (!op) qel::panic_unwrap_err(op.error());
    namespace mem = various::memory;
    const layout_types::Array_ args =
        mem::ArrayMut(mem::Shelf::Default).append(layout_types::String_::new_(field_name)).freeze();
    const layout_types::Dict_ kwargs = mem::DictMut(mem::Shelf::Default).freeze();
    return into_py(Any0_::from(fx::codebase_manager::uid_pipeline_partial(*op, args, kwargs)));
}

// FX.Name: the class's own attributes first. A name that could never be a type name (such as
// "__deepcopy__" or "_repr_html_", which copying, hasattr and notebooks probe) keeps the
// interpreter's AttributeError, so those protocols see an ordinary missing attribute; a valid
// name is asked of the type store, whose refusal stops with its reason.
PyRef fx_symbol_getattro(PyObject* self, PyObject* name) {
    if (auto found = own_attribute(self, name)) return std::move(*found);
    PyObject *type = nullptr, *value = nullptr, *traceback = nullptr;
    PyErr_Fetch(&type, &value, &traceback);
    PyRef held_type = PyRef::steal(type), held_value = PyRef::steal(value), held_traceback = PyRef::steal(traceback);
    const std::string_view text = argument_str(name, "field_name");
    if (!fx::type_store_manager::is_valid_entity_type_name(text)) {
        PyErr_Restore(held_type.release(), held_value.release(), held_traceback.release());
        throw PythonErrorSet{};
    }
    auto t = layout_types::FXType_::new_(text);
    if (!t) qel::panic(t.error());
    return into_py(Any0_::from(*t));
}

}  // namespace

QEL_PY_CLASS(FType_, kit) {
    tp::add_type_class_protocol<layout_types::FType_, &sp::from_bytes<Any0Variant::FType>>(kit);
    kit.doc("FType_()\n--\n\n")
        .new_<&marker_new<layout_types::FType_>>()
        .slot(Py_tp_getattro, entry_pointer<&field_chain_getattro<kFieldOp>>());
}

QEL_PY_CLASS(FsType_, kit) {
    tp::add_type_class_members<layout_types::FsType_, &sp::from_bytes<Any0Variant::FsType>>(kit);
    kit.doc("FsType_()\n--\n\n")
        .new_<&marker_new<layout_types::FsType_>>()
        .slot(Py_tp_getattro, entry_pointer<&field_chain_getattro<kFieldsOp>>());
}

QEL_PY_CLASS(FXSymbolType_, kit) {
    tp::add_type_class_members<layout_types::FXSymbolType_, &sp::from_bytes<Any0Variant::FXSymbolType>>(kit);
    kit.doc("FXSymbolType_()\n--\n\n")
        .new_<&marker_new<layout_types::FXSymbolType_>>()
        .slot(Py_tp_getattro, entry_pointer<&fx_symbol_getattro>());
}

}  // namespace qel::python
