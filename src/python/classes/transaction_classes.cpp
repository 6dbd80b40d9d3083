// TX_, the transaction identifier of a file-backed graph database, and CombinedState_, a class
// whose values have no defined layout yet: only its text form and `from_bytes` work.
#include "layout_types/uid_handles.hpp"
#include "python/arguments.hpp"
#include "python/class_kit.hpp"
#include "python/conversion.hpp"
#include "python/scalar_protocol.hpp"
#include "python/table_protocol.hpp"
#include "various/memory/owned_bytes.hpp"

namespace qel::python {

using layout_types::Any0_;
using layout_types::Any0Variant;
namespace sp = scalar_protocol;

namespace {

PyRef tx_new(PyTypeObject* type, PyObject* args, PyObject* kwargs) {
    static constexpr const char* kParams[] = {"uid"};
    CallArguments a = bind_arguments("TX_", kParams, args, kwargs);
    auto tx = layout_types::TX_::new_(a.str(0));
    if (!tx) raise_value_error(tx.error());
    return sp::new_object(type, Any0_::from(*tx));
}

PyRef value_repr(PyObject* self) { return sp::str_object(sp::value_of(self).repr()); }

PyRef combined_state_repr(PyObject*) { return sp::str_object("todo:repr\xF0\x9F\x9B\x91"); }

// The bytes are kept whole: nothing says how many of them the value is.
PyRef combined_state_from_bytes(PyObject*, PyObject* args, PyObject* kwargs) {
    static constexpr const char* kParams[] = {"x"};
    CallArguments a = bind_arguments("from_bytes", kParams, args, kwargs);
    std::string_view x = a.bytes(0);
    auto owned = various::memory::own_unsized_bytes(
        Any0Variant::CombinedState, {reinterpret_cast<const std::uint8_t*>(x.data()), x.size()});
    PyRef obj;
    try {
        obj = sp::new_object(value_class(Any0Variant::CombinedState), owned.value);
    } catch (...) {
        various::memory::release(owned.owner);
        throw;
    }
    various::memory::release(owned.owner);
    return obj;
}

PyRef combined_state_unsized(PyObject*, PyObject*) { not_yet_implemented(); }
Py_hash_t combined_state_hash(PyObject*) { not_yet_implemented(); }

// Two objects holding the same address are the same value; anything more needs the layout.
PyRef combined_state_compare(PyObject* self, PyObject* other, int op) {
    if (!sp::is_instance_of(other, Any0Variant::CombinedState) || (op != Py_EQ && op != Py_NE))
        return not_implemented();
    if (sp::value_of(self).handle != sp::value_of(other).handle) not_yet_implemented();
    return PyRef::borrow(op == Py_EQ ? Py_True : Py_False);
}

}  // namespace

QEL_PY_CLASS(TX_, kit) {
    table_protocol::add<Any0Variant::TX>(kit, "TX_", "(uid)");
    kit.new_<&tx_new>().repr<&value_repr>();
}

QEL_PY_CLASS(CombinedState_, kit) {
    kit.no_constructor()
        .repr<&combined_state_repr>()
        .hash<&combined_state_hash>()
        .richcompare<&combined_state_compare>()
        .method<&combined_state_unsized>("size", "size($self)\n--\n\n")
        .method<&combined_state_unsized>("to_bytes", "to_bytes($self)\n--\n\n")
        .static_method<&combined_state_from_bytes>("from_bytes", "from_bytes(x)\n--\n\n");
}

}  // namespace qel::python
