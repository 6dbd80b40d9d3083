// BytesShort_, BytesMedium_, BytesLong_: raw bytes, indexed and sliced by byte, printed as b'...'.
#include "kit/debug_text.hpp"
#include "kit/panic.hpp"
#include "layout_types/bytes_long.hpp"
#include "layout_types/bytes_medium.hpp"
#include "layout_types/bytes_short.hpp"
#include "python/arithmetic_slots.hpp"
#include "python/scalar_protocol.hpp"
#include "qel_functions/bytes/slice_bytes.hpp"
#include "qel_functions/evaluation/get_item.hpp"
#include "union_types/type_bytes.hpp"

namespace qel::python {

using layout_types::Any0_;
using layout_types::Bytes_;
namespace sp = scalar_protocol;
using Failure = sp::OnConversionFailure;

namespace {

Bytes_ bytes_of(PyObject* self) { return *sp::value_of(self).narrow<Bytes_>(); }

template <class Layout>
std::expected<Any0_, std::string> new_in_layout(layout_types::ValueBytes data) {
    if constexpr (std::is_same_v<Layout, layout_types::BytesLong_>) {
        return Any0_::from(Layout::new_(data));
    } else {
        auto made = Layout::new_(data);
        if (!made) return std::unexpected(std::move(made.error()));
        return Any0_::from(*made);
    }
}

// The short class reports a conversion failure as a ValueError; the medium and long ones, like
// the string classes, as a panic.
template <class Layout, Failure F>
PyRef bytes_new(PyTypeObject* type, PyObject* args, PyObject* kwargs) {
    static constexpr const char* kParams[] = {"x"};
    const auto& info = layout_types::kLayouts[static_cast<std::size_t>(Layout::kVariant)];
    const std::string class_name = std::string(info.name) + "_";
    CallArguments a = bind_arguments(class_name.c_str(), kParams, args, kwargs);
    auto value = py_to_qel_enum(a[0]);
    if (!value) {
        const std::string text = "Error converting to " + std::string(info.name) + ": " + kit::debug_str(value.error());
        if constexpr (F == Failure::Panic) qel::panic(text);
        raise_value_error(text);
    }
    auto data = value->narrow<Bytes_>();
    if (!data) raise_value_error("Expected a bytes object");
    auto made = new_in_layout<Layout>(data->data_as_bytes());
    if (!made) raise_value_error(made.error());
    return sp::new_object(type, *made);
}

PyRef bytes_repr(PyObject* self) { return sp::str_object(bytes_of(self).pretty_print(0, false).first); }

PyRef bytes_dunder_bytes(PyObject* self, PyObject*) { return sp::bytes_object(bytes_of(self).data_as_bytes()); }

PyRef bytes_getitem(PyObject* self, PyObject* key) {
    if (Py_IS_TYPE(key, &PySlice_Type)) {
        Py_ssize_t start = 0, stop = 0, step = 0;
        check_status(PySlice_Unpack(key, &start, &stop, &step));
        auto data = bytes_of(self).data_as_bytes();
        PySlice_AdjustIndices(static_cast<Py_ssize_t>(data.size()), &start, &stop, step);
        auto encoded = qel_functions::bytes::slice_bytes_encoded(data, start, stop, step);
        return into_py(layout_types::qel_value_from_pointer_no_copy(layout_types::copy_to_shelf(encoded)));
    }
    Any0_ k = extract_value(key);
    auto item = qel_functions::evaluation::get_item(sp::value_of(self), k);
    if (!item) raise(PyExc_IndexError, item.error().c_str());
    return into_py(*item);
}

template <class Layout, Failure F>
void define_bytes_class(ClassKit& kit, const char* class_doc) {
    sp::add_common<Layout::kVariant, F>(kit, class_doc);
    kit.new_<&bytes_new<Layout, F>>()
        .template repr<&bytes_repr>()
        .template getitem<&bytes_getitem>()
        .template method<&bytes_dunder_bytes>("__bytes__",
                                     "__bytes__($self)\n--\n\nenable converting to native Python bytes with bytes(qel_val)");
}

}  // namespace

QEL_PY_CLASS(BytesShort_, kit) {
    define_bytes_class<layout_types::BytesShort_, Failure::ValueError>(kit, "BytesShort_(x)\n--\n\n");
    arithmetic_slots::add_sequence_slots<layout_types::Any0Variant::BytesShort>(kit);
}
QEL_PY_CLASS(BytesMedium_, kit) {
    define_bytes_class<layout_types::BytesMedium_, Failure::Panic>(kit, "BytesMedium_(x)\n--\n\n");
    arithmetic_slots::add_sequence_slots<layout_types::Any0Variant::BytesMedium>(kit);
}
QEL_PY_CLASS(BytesLong_, kit) {
    define_bytes_class<layout_types::BytesLong_, Failure::Panic>(kit, "BytesLong_(x)\n--\n\n");
    arithmetic_slots::add_sequence_slots<layout_types::Any0Variant::BytesLong>(kit);
}

}  // namespace qel::python
