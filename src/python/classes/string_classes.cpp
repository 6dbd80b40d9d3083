// StringShort_, StringMedium_, StringLong_: text counted, indexed and sliced by extended
// grapheme clusters, printed in the string text forms.
#include <climits>

#include "kit/debug_text.hpp"
#include "kit/panic.hpp"
#include "layout_types/string_long.hpp"
#include "layout_types/string_medium.hpp"
#include "layout_types/string_short.hpp"
#include "python/arithmetic_slots.hpp"
#include "python/scalar_protocol.hpp"
#include "qel_functions/evaluation/get_item.hpp"
#include "qel_functions/strings/slice_string.hpp"
#include "union_types/type_string.hpp"
#include "various/graphemes.hpp"

namespace qel::python {

using layout_types::Any0_;
using layout_types::Any0Variant;
using layout_types::String_;
namespace sp = scalar_protocol;

namespace {

String_ string_of(PyObject* self) { return *sp::value_of(self).narrow<String_>(); }

// The text written into a new value of the layout of the class; the layout's length limit is
// its error text.
template <class Layout>
std::expected<Any0_, std::string> new_in_layout(std::string_view text) {
    if constexpr (std::is_same_v<Layout, layout_types::StringLong_>) {
        return Any0_::from(Layout::new_(text));
    } else {
        auto made = Layout::new_(text);
        if (!made) return std::unexpected(std::move(made.error()));
        return Any0_::from(*made);
    }
}

template <class Layout>
PyRef string_new(PyTypeObject* type, PyObject* args, PyObject* kwargs) {
    static constexpr const char* kParams[] = {"x"};
    const auto& info = layout_types::kLayouts[static_cast<std::size_t>(Layout::kVariant)];
    const std::string class_name = std::string(info.name) + "_";
    CallArguments a = bind_arguments(class_name.c_str(), kParams, args, kwargs);
    auto value = py_to_qel_enum(a[0]);
    if (!value) qel::panic("Error converting to " + std::string(info.name) + ": " + kit::debug_str(value.error()));
    auto text = value->narrow<String_>();
    if (!text) raise_value_error("Expected a string");
    auto made = new_in_layout<Layout>(text->as_str());
    if (!made) raise_value_error(made.error());
    return sp::new_object(type, *made);
}

PyRef string_repr(PyObject* self) { return sp::str_object(string_of(self).pretty_print(0, false).first); }

PyRef string_str(PyObject* self) { return sp::str_object(string_of(self).to_native()); }

Py_ssize_t string_len(PyObject* self) {
    return static_cast<Py_ssize_t>(various::grapheme_count(string_of(self).as_str()));
}

int string_contains(PyObject* self, PyObject* needle) {
    std::string_view n = argument_str(needle, "needle");
    return union_types::string_contains(string_of(self).as_str(), n) ? 1 : 0;
}

// The key as a signed 64-bit integer when the interpreter's index conversion gives one; any
// failure (not an integer, out of range) is dropped.
std::optional<std::int64_t> integer_index(PyObject* key) {
    if (!PyIndex_Check(key)) return std::nullopt;
    PyRef index = PyRef::steal(PyNumber_Index(key));
    if (!index) {
        PyErr_Clear();
        return std::nullopt;
    }
    int overflow = 0;
    long long v = PyLong_AsLongLongAndOverflow(index.get(), &overflow);
    if (overflow || (v == -1 && PyErr_Occurred())) {
        PyErr_Clear();
        return std::nullopt;
    }
    return static_cast<std::int64_t>(v);
}

PyRef string_getitem(PyObject* self, PyObject* key) {
    String_ s = string_of(self);
    std::string_view text = s.as_str();
    if (Py_IS_TYPE(key, &PySlice_Type)) {
        Py_ssize_t start = 0, stop = 0, step = 0;
        check_status(PySlice_Unpack(key, &start, &stop, &step));
        const auto count = static_cast<Py_ssize_t>(various::grapheme_count(text));
        PySlice_AdjustIndices(count, &start, &stop, step);
        auto encoded = qel_functions::strings::slice_string_encoded(text, start, stop, step);
        return into_py(layout_types::qel_value_from_pointer_no_copy(layout_types::copy_to_shelf(encoded)));
    }
    if (auto index = integer_index(key)) {
        auto cluster = union_types::string_cluster_at(text, *index);
        if (!cluster) raise(PyExc_IndexError, std::string(union_types::kStringIndexOutOfRange).c_str());
        return into_py(layout_types::to_any0(String_::new_(*cluster)));
    }
    Any0_ k = extract_value(key);
    auto item = qel_functions::evaluation::get_item(sp::value_of(self), k);
    if (!item) raise(PyExc_IndexError, item.error().c_str());
    return into_py(*item);
}

template <class Layout>
void define_string_class(ClassKit& kit, const char* class_doc) {
    sp::add_common<Layout::kVariant, sp::OnConversionFailure::Panic>(kit, class_doc);
    kit.new_<&string_new<Layout>>()
        .template repr<&string_repr>()
        .template str<&string_str>()
        .template length<&string_len>()
        .template contains<&string_contains>()
        .template getitem<&string_getitem>();
    arithmetic_slots::add_sequence_slots<Layout::kVariant>(kit);
}

}  // namespace

QEL_PY_CLASS(StringShort_, kit) { define_string_class<layout_types::StringShort_>(kit, "StringShort_(x)\n--\n\n"); }
QEL_PY_CLASS(StringMedium_, kit) { define_string_class<layout_types::StringMedium_>(kit, "StringMedium_(x)\n--\n\n"); }
QEL_PY_CLASS(StringLong_, kit) { define_string_class<layout_types::StringLong_>(kit, "StringLong_(x)\n--\n\n"); }

}  // namespace qel::python
