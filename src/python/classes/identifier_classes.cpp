// SignalReified_, GraphDatabase_ and TabularDatabase_: twelve-byte values that name a signal or
// a database of the process by a platonic UID.
#include <cstring>

#include "layout_types/uid_handles.hpp"
#include "python/classes/identifier_and_query_constructors.hpp"
#include "python/scalar_protocol.hpp"

namespace qel::python {

using layout_types::Any0_;
using layout_types::Any0Variant;
namespace sp = scalar_protocol;

PyRef signal_reified_new_py(std::string_view text) {
    auto value = layout_types::uid_handle_from_text(Any0Variant::SignalReified, text);
    if (!value) raise_value_error(value.error());
    return into_py(*value);
}

namespace {

PyRef signal_new(PyTypeObject* type, PyObject* args, PyObject* kwargs) {
    static constexpr const char* kParams[] = {"uid"};
    CallArguments a = bind_arguments("SignalReified_", kParams, args, kwargs);
    auto value = layout_types::uid_handle_from_text(Any0Variant::SignalReified, a.str(0));
    if (!value) raise_value_error(value.error());
    return sp::new_object(type, *value);
}

template <Any0Variant V>
PyRef database_new(PyTypeObject* type, PyObject* args, PyObject* kwargs) {
    static constexpr const char* kParams[] = {"uid"};
    const std::string name = std::string(layout_types::kLayouts[static_cast<std::size_t>(V)].name) + "_";
    CallArguments a = bind_arguments(name.c_str(), kParams, args, kwargs);
    auto value = layout_types::uid_handle_from_text(V, a.str(0));
    if (!value) raise_value_error(value.error());
    return sp::new_object(type, *value);
}

// A handle of the class from the first twelve bytes of any twelve-byte database handle: the
// sub-code is kept as given, so a tabular database's bytes read through GraphDatabase_ still
// say 48. Bytes of another kind are refused, since no reader could size them as twelve bytes.
template <Any0Variant V>
PyRef database_from_bytes(PyObject*, PyObject* args, PyObject* kwargs) {
    static constexpr const char* kParams[] = {"x"};
    CallArguments a = bind_arguments("from_bytes", kParams, args, kwargs);
    std::string_view x = a.bytes(0);
    const layout_types::ValueBytes bytes(reinterpret_cast<const std::uint8_t*>(x.data()), x.size());
    const std::string name = std::string(layout_types::kLayouts[static_cast<std::size_t>(V)].name) + "_";
    if (bytes.size() < 12)
        raise_value_error(name + ".from_bytes expects 12 bytes, received " + std::to_string(bytes.size()));
    const std::uint8_t v = bytes[0] == 81 ? layout_types::variant_of_header2(81, bytes[1]) : 255;
    if (v == 255 || v == static_cast<std::uint8_t>(Any0Variant::SignalReified) ||
        !layout_types::is_uid_handle_layout(static_cast<Any0Variant>(v)))
        raise_value_error(name + ".from_bytes expects the bytes of a twelve-byte database handle");
    auto copy = sp::checked_copy_of(static_cast<Any0Variant>(v), bytes);
    if (!copy) raise_value_error(copy.error());
    copy->variant_number = static_cast<std::uint8_t>(V);
    return into_py(*copy);
}

PyRef uid_handle_repr(PyObject* self) { return sp::str_object(layout_types::uid_handle_text_form(sp::value_of(self))); }

template <Any0Variant V>
void add_uid_handle_members(ClassKit& kit, const char* class_doc) {
    kit.doc(class_doc)
        .template repr<&uid_handle_repr>()
        .template hash<&sp::hash>()
        .template richcompare<&sp::encoding_equality_slot<V>>()
        .template method<&sp::to_bytes>("to_bytes", "to_bytes($self)\n--\n\n")
        .template method<&sp::size>("size", "size($self)\n--\n\n");
}

}  // namespace

QEL_PY_CLASS(SignalReified_, kit) {
    add_uid_handle_members<Any0Variant::SignalReified>(kit, "SignalReified_(uid)\n--\n\n");
    kit.new_<&signal_new>().static_method<&sp::from_bytes<Any0Variant::SignalReified>>("from_bytes",
                                                                                      "from_bytes(x)\n--\n\n");
}

QEL_PY_CLASS(GraphDatabase_, kit) {
    add_uid_handle_members<Any0Variant::GraphDatabase>(kit, "GraphDatabase_(uid)\n--\n\n");
    kit.new_<&database_new<Any0Variant::GraphDatabase>>().static_method<&database_from_bytes<Any0Variant::GraphDatabase>>(
        "from_bytes", "from_bytes(x)\n--\n\n");
}

QEL_PY_CLASS(TabularDatabase_, kit) {
    add_uid_handle_members<Any0Variant::TabularDatabase>(kit, "TabularDatabase_(uid)\n--\n\n");
    kit.new_<&database_new<Any0Variant::TabularDatabase>>()
        .static_method<&database_from_bytes<Any0Variant::TabularDatabase>>("from_bytes", "from_bytes(x)\n--\n\n");
}

}  // namespace qel::python
