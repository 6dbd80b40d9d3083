// LayoutTypeHeader1Byte_ and LayoutTypeHeader2Byte_: the Python faces of the layout type
// objects (`qel.Int32`, `qel.Sequence`, ...).
#include <fmt/format.h>

#include "fx/type_store_manager/entity_type_encoding.hpp"
#include "kit/panic.hpp"
#include "layout_types/layout_type_header1_byte.hpp"
#include "layout_types/layout_type_header2_byte.hpp"
#include "python/classes/layout_type_calls.hpp"
#include "python/classes/type_protocol.hpp"
#include "python/scalar_protocol.hpp"

namespace qel::python {

using layout_types::Any0_;
using layout_types::Any0Variant;
using layout_types::LayoutTypeHeader1Byte_;
using layout_types::LayoutTypeHeader2Byte_;
namespace tp = type_protocol;

namespace {

// One byte 0 to 255, else the interpreter's error for the parameter.
std::uint8_t argument_u8(PyObject* o, const char* name) {
    std::int64_t v = argument_i64(o, name);
    if (v < 0 || v > 255) {
        PyErr_SetString(PyExc_TypeError, "out of range integral type conversion attempted");
        raise_argument_error(name);
    }
    return static_cast<std::uint8_t>(v);
}

PyRef bytes_object(const std::uint8_t* p, std::size_t n) {
    return PyRef::checked(PyBytes_FromStringAndSize(reinterpret_cast<const char*>(p), static_cast<Py_ssize_t>(n)));
}

PyRef header1_new(PyTypeObject* type, PyObject* args, PyObject* kwargs) {
    static constexpr const char* kParams[] = {"type_code"};
    CallArguments a = bind_arguments("LayoutTypeHeader1Byte_", kParams, args, kwargs);
    std::uint8_t code = argument_u8(a[0], "type_code");
    auto t = LayoutTypeHeader1Byte_::new_(code);
    if (!t) raise_value_error(t.error());
    return tp::new_object(type, Any0_::from(*t));
}

PyRef header2_new(PyTypeObject* type, PyObject* args, PyObject* kwargs) {
    static constexpr const char* kParams[] = {"type_code"};
    CallArguments a = bind_arguments("LayoutTypeHeader2Byte_", kParams, args, kwargs);
    PyObject* pair = a[0];
    if (!PySequence_Check(pair) || PyUnicode_Check(pair) || PyBytes_Check(pair)) {
        PyErr_SetString(PyExc_TypeError, "expected a sequence of two integers (family, sub-code)");
        raise_argument_error("type_code");
    }
    Py_ssize_t n = PySequence_Size(pair);
    if (n < 0) raise_argument_error("type_code");
    if (n != 2) {
        PyErr_Format(PyExc_TypeError, "expected a sequence of length 2 (got %zd)", n);
        raise_argument_error("type_code");
    }
    PyRef f = PyRef::checked(PySequence_GetItem(pair, 0));
    PyRef s = PyRef::checked(PySequence_GetItem(pair, 1));
    auto t = LayoutTypeHeader2Byte_::new_(argument_u8(f.get(), "type_code"), argument_u8(s.get(), "type_code"));
    if (!t) raise_value_error(t.error());
    return tp::new_object(type, Any0_::from(*t));
}

// Through the check every class's from_bytes shares: the bytes must begin with the class's own
// header and name a known header code, or the object would later stand for a layout that does
// not exist (and, written into a container, for a foreign value claiming any size).
template <class L>
PyRef layout_type_from_bytes(PyObject*, PyObject* args, PyObject* kwargs) {
    static constexpr const char* kParams[] = {"x"};
    CallArguments a = bind_arguments("from_bytes", kParams, args, kwargs);
    std::string_view x = a.bytes(0);
    auto v = scalar_protocol::checked_copy_of(L::kVariant, {reinterpret_cast<const std::uint8_t*>(x.data()), x.size()});
    if (!v) raise_value_error(v.error());
    return tp::new_object(value_class(L::kVariant), *v);
}

PyRef header1_type_header(PyObject* self, PyObject*) {
    return bytes_object(tp::value_of(self).handle.data() + 2, 1);
}
PyRef header2_type_header(PyObject* self, PyObject*) {
    return bytes_object(tp::value_of(self).handle.data() + 2, 2);
}

// Dot notation: ordinary attributes first; then EntityType.Name, RelationType.name and
// ErrorType.Name make types of those names, and other layouts refuse.
PyRef header1_getattro(PyObject* self, PyObject* name) {
    PyObject* found = PyObject_GenericGetAttr(self, name);
    if (found) return PyRef::steal(found);
    if (!PyErr_ExceptionMatches(PyExc_AttributeError)) throw PythonErrorSet{};
    PyErr_Clear();
    std::string_view field = argument_str(name, "field_name");
    auto t = tp::value_of(self).as<LayoutTypeHeader1Byte_>();
    switch (static_cast<layout_types::HeaderCode>(t->code())) {
    case layout_types::HeaderCode::EntityType: {
        auto e = layout_types::EntityType_::new_(field);
        if (!e) raise_value_error(e.error());
        return into_py(Any0_::from(*e));
    }
    case layout_types::HeaderCode::RelationType: {
        auto r = layout_types::RelationType_::new_(field);
        if (!r) raise_value_error(r.error());
        return into_py(Any0_::from(*r));
    }
    case layout_types::HeaderCode::ErrorType: {
        auto token = fx::type_store_manager::get_or_generate_encoding(field);
        if (!token) qel::panic("ErrorType: Could not get or generate encoding in constructor");
        layout_types::ErrorType_ e;
        e.bytes[0] = static_cast<std::uint8_t>(layout_types::HeaderCode::ErrorType);
        std::memcpy(e.bytes.data() + 1, token->data(), 5);
        return into_py(Any0_::from(e));
    }
    default:
        raise_value_error(fmt::format("Using dot notation on this type \"{}\" is not supported", t->type_name()));
    }
}

template <class L>
void layout_type_class(ClassKit& kit) {
    tp::add_type_class_protocol<L, &layout_type_from_bytes<L>>(kit);
}

}  // namespace

QEL_PY_CLASS(LayoutTypeHeader1Byte_, kit) {
    layout_type_class<LayoutTypeHeader1Byte_>(kit);
    kit.doc("LayoutTypeHeader1Byte_(type_code)\n--\n\n")
        .new_<&header1_new>()
        .call<&layout_type_calls::header1_call>()
        .slot(Py_tp_getattro, entry_pointer<&header1_getattro>())
        .method<&header1_type_header>("type_header", "type_header($self)\n--\n\n");
}

QEL_PY_CLASS(LayoutTypeHeader2Byte_, kit) {
    layout_type_class<LayoutTypeHeader2Byte_>(kit);
    kit.doc("LayoutTypeHeader2Byte_(type_code)\n--\n\n")
        .new_<&header2_new>()
        .call<&layout_type_calls::header2_call>()
        .getitem<&layout_type_calls::header2_getitem>()
        .method<&header2_type_header>("type_header", "type_header($self)\n--\n\n");
}

}  // namespace qel::python
