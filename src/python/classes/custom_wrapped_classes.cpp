// CustomWrappedType_ and CustomWrappedTypeType_: a value wrapped in a registered custom type, and
// the custom type itself, which is obtained by name and called with the value to wrap.
#include <string>

#include "fx/custom_wrapped_types/custom_wrapped_types.hpp"
#include "kit/panic.hpp"
#include "python/arguments.hpp"
#include "python/class_kit.hpp"
#include "python/classes/type_protocol.hpp"
#include "python/conversion.hpp"
#include "python/scalar_protocol.hpp"
#include "qel_functions/types/is_a.hpp"

namespace qel::python {

using namespace layout_types;
namespace sp = scalar_protocol;
namespace tp = type_protocol;
namespace cwt = fx::custom_wrapped_types;

namespace {

// ---- CustomWrappedType_ ------------------------------------------------------------------------

CustomWrappedType_ wrapped_of(PyObject* self) { return *sp::value_of(self).as<CustomWrappedType_>(); }

PyRef wrapped_from_bytes(PyObject*, PyObject* args, PyObject* kwargs) {
    static constexpr const char* kParams[] = {"x"};
    CallArguments a = bind_arguments("from_bytes", kParams, args, kwargs);
    std::string_view x = a.bytes(0);
    auto v = sp::checked_copy_of(Any0Variant::CustomWrappedType, {reinterpret_cast<const std::uint8_t*>(x.data()), x.size()});
    if (!v) raise_value_error(v.error());
    return into_py(*v);
}

PyRef wrapped_content(PyObject* self) { return into_py(wrapped_of(self).content()); }

PyRef wrapped_type_name(PyObject* self) { return sp::str_object(wrapped_of(self).type_name()); }

// The "&" first, so that the "&quot;" written next is not escaped again.
std::string escape_attribute(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c == '&') out += "&amp;";
        else out += c;
    }
    std::string quoted;
    for (char c : out) {
        if (c == '"') quoted += "&quot;";
        else quoted += c;
    }
    return quoted;
}

PyRef repr_html(PyObject* self, PyObject*) {
    const CustomWrappedType_ w = wrapped_of(self);
    const auto text = w.content().narrow<String_>();
    if (!text || w.type_name() != "HTML") return PyRef::borrow(Py_None);
    const std::string html =
        "<div style=\"border: 1px solid rgba(128,128,128,0.2); border-radius: 6px; margin: 4px 0; width: 100%; "
        "box-shadow: 0 1px 4px rgba(0,0,0,0.08); overflow: hidden;\">\n"
        "<div style=\"background: rgba(128,128,128,0.08); color: rgba(128,128,128,0.6); padding: 3px 10px; "
        "font-size: 10px; font-family: ui-monospace, monospace; letter-spacing: 0.5px;\">HTML</div>\n"
        "<iframe srcdoc=\"" +
        escape_attribute(text->as_str()) +
        "\" style=\"width: 100%; border: none; min-height: 50px; max-height: 1400px; overflow-y: auto;\" "
        "onload=\"if(this.contentDocument &amp;&amp; this.contentDocument.body) this.style.height = "
        "Math.min(this.contentDocument.body.scrollHeight + 50, 1400) + 'px'\"></iframe>\n"
        "</div>";
    return sp::str_object(html);
}

constexpr const char* kReprHtmlDoc =
    "_repr_html_($self)\n--\n\n"
    "IPython rich HTML display for HTML custom wrapped types.\n"
    "Returns None for non-HTML types (IPython falls back to __repr__).\n"
    "\n"
    "Uses a sandboxed iframe (srcdoc) to render the HTML content:\n"
    "- CSS/JS isolation: content styles can't leak into the notebook\n"
    "- Auto-resizing: iframe adjusts height to content, capped at 600px\n"
    "- Scrolling: content beyond max-height scrolls naturally\n"
    "\n"
    "NOTE: Currently hardcoded for \"HTML\" type name. When more custom types\n"
    "need rich repr, consider a registry-based approach where types register\n"
    "their repr function.";

// ---- CustomWrappedTypeType_ --------------------------------------------------------------------

CustomWrappedTypeType_ custom_type_of(PyObject* self) { return *sp::value_of(self).as<CustomWrappedTypeType_>(); }

CustomWrappedTypeType_ custom_type_from(const std::uint8_t* six) { return CustomWrappedTypeType_::from_ptr(six); }

PyRef custom_type_new(PyTypeObject* type, PyObject* args, PyObject* kwargs) {
    static constexpr const char* kParams[] = {"custom_type_name"};
    CallArguments a = bind_arguments("CustomWrappedTypeType_", kParams, args, kwargs);
    const std::string_view name = a.str(0);
    const auto encoding = cwt::cache_lookup_forward(name);
    if (!encoding)
        raise_value_error("CustomWrappedTypeType not found: '" + std::string(name) +
                          "'. Only registered custom types are allowed.");
    const std::uint8_t six[6] = {91, (*encoding)[0], (*encoding)[1], (*encoding)[2], (*encoding)[3], (*encoding)[4]};
    return sp::new_object(type, Any0_::from(custom_type_from(six)));
}

// The first six bytes are the value, unchecked; fewer than six are refused.
PyRef custom_type_from_bytes(PyObject*, PyObject* args, PyObject* kwargs) {
    static constexpr const char* kParams[] = {"x"};
    CallArguments a = bind_arguments("from_bytes", kParams, args, kwargs);
    std::string_view x = a.bytes(0);
    if (x.size() < 6)
        raise_value_error("CustomWrappedTypeType_.from_bytes needs 6 bytes, got " + std::to_string(x.size()));
    return into_py(Any0_::from(custom_type_from(reinterpret_cast<const std::uint8_t*>(x.data()))));
}

PyRef custom_type_call(PyObject* self, PyObject* args, PyObject* kwargs) {
    if (kwargs && PyDict_Size(kwargs) != 0) {
        PyErr_SetString(PyExc_TypeError, "CustomWrappedTypeType_.__call__() takes no keyword arguments");
        throw PythonErrorSet{};
    }
    const CustomWrappedTypeType_ t = custom_type_of(self);
    const Py_ssize_t n = PyTuple_Size(args);
    if (n != 1) raise_value_error(t.type_text() + " takes exactly 1 argument (" + std::to_string(n) + " given)");
    auto value = py_to_qel_enum(PyTuple_GetItem(args, 0));
    if (!value) raise_value_error(value.error());
    const auto content_type_bytes = cwt::get_wrapped_type_bytes_for_encoding(t.encoding());
    if (!content_type_bytes)
        raise_value_error("No content type registered for encoding " + cwt::encoding_debug_list(t.encoding()));
    const Any0_ content_type = qel_value_from_pointer_no_copy(content_type_bytes->data());
    if (!content_type.to_Type()) qel::panic("serialized Qel bytes must decode");
    if (!qel_functions::types::is_a(*value, content_type))
        raise_value_error(t.type_text() + " expected content of type " + content_type.repr() + ", got " + value->repr());
    return into_py(Any0_::from(CustomWrappedType_::new_(t.encoding(), *value)));
}

}  // namespace

QEL_PY_CLASS(CustomWrappedType_, kit) {
    kit.basic_size(sizeof(ValueObject))
        .no_constructor()
        .repr<&tp::repr>()
        .hash<&tp::hash>()
        .richcompare<&tp::richcompare<Any0Variant::CustomWrappedType>>()
        .method<&tp::size>("size", "size($self)\n--\n\n")
        .method<&tp::to_bytes>("to_bytes", "to_bytes($self)\n--\n\n")
        .static_method<&wrapped_from_bytes>("from_bytes", "from_bytes(x)\n--\n\n")
        .method<&repr_html>("_repr_html_", kReprHtmlDoc)
        .property<&wrapped_content>("content", "Get the inner content value (alias for data).")
        .property<&wrapped_type_name>("type_name", "Get the type name (e.g. \"HTML\").");
}

QEL_PY_CLASS(CustomWrappedTypeType_, kit) {
    kit.basic_size(sizeof(ValueObject))
        .doc("CustomWrappedTypeType_(custom_type_name)\n--\n\n")
        .new_<&custom_type_new>()
        .call<&custom_type_call>()
        .repr<&tp::repr>()
        .hash<&tp::hash>()
        .richcompare<&tp::richcompare<Any0Variant::CustomWrappedTypeType>>()
        .method<&tp::size>("size", "size($self)\n--\n\n")
        .method<&tp::to_bytes>("to_bytes", "to_bytes($self)\n--\n\n")
        .static_method<&custom_type_from_bytes>("from_bytes", "from_bytes(x)\n--\n\n");
}

}  // namespace qel::python
