// The media classes: the ten image, sound and video classes, PDF_ and the text documents
// SvgImage_, ExcalidrawImage_ and MermaidDiagram_. Their content is opaque; they show themselves
// in notebooks through their HTML and MIME representations.
#include <fmt/format.h>

#include "layout_types/bytes_long.hpp"
#include "layout_types/media_values.hpp"
#include "python/scalar_protocol.hpp"
#include "union_types/type_bytes.hpp"

namespace qel::python {

using layout_types::Any0_;
using layout_types::Any0Variant;
namespace sp = scalar_protocol;

namespace {

std::string class_name_of(Any0Variant v) { return std::string(layout_types::kLayouts[static_cast<std::size_t>(v)].name) + "_"; }

// The content given to a binary media constructor: a bytes object (or subclass) or one of the
// three byte-string classes; nothing else.
std::optional<layout_types::ValueBytes> content_argument(PyObject* data) {
    if (PyBytes_Check(data)) {
        std::string_view b = argument_bytes(data, "data");
        return layout_types::ValueBytes(reinterpret_cast<const std::uint8_t*>(b.data()), b.size());
    }
    for (Any0Variant v : {Any0Variant::BytesLong, Any0Variant::BytesMedium, Any0Variant::BytesShort})
        if (sp::is_instance_of(data, v)) return sp::value_of(data).narrow<layout_types::Bytes_>()->data_as_bytes();
    return std::nullopt;
}

template <Any0Variant V>
PyRef binary_media_new(PyTypeObject* type, PyObject* args, PyObject* kwargs) {
    static constexpr const char* kParams[] = {"data"};
    const std::string name = class_name_of(V);
    CallArguments a = bind_arguments(name.c_str(), kParams, args, kwargs);
    auto content = content_argument(a[0]);
    if (!content) raise_value_error(name + " constructor expects bytes, BytesShort_, BytesMedium_, or BytesLong_");
    if (auto fits = layout_types::media_length_fits(V, content->size()); !fits) raise_value_error(fits.error());
    return sp::new_object(type, layout_types::new_binary_media(V, *content));
}

template <Any0Variant V>
PyRef text_document_new(PyTypeObject* type, PyObject* args, PyObject* kwargs) {
    static constexpr const char* kParams[] = {"data"};
    const std::string name = class_name_of(V);
    CallArguments a = bind_arguments(name.c_str(), kParams, args, kwargs);
    std::string_view text = a.str(0);
    return sp::new_object(type, layout_types::new_text_document(V, text));
}

// from_bytes: the bytes must be exactly one whole value of the class.
template <Any0Variant V>
PyRef media_from_bytes(PyObject*, PyObject* args, PyObject* kwargs) {
    static constexpr const char* kParams[] = {"x"};
    CallArguments a = bind_arguments("from_bytes", kParams, args, kwargs);
    std::string_view x = a.bytes(0);
    const layout_types::ValueBytes bytes(reinterpret_cast<const std::uint8_t*>(x.data()), x.size());
    if (auto whole = layout_types::check_whole_media_value(V, bytes); !whole) raise_value_error(whole.error());
    auto copy = sp::checked_copy_of(V, bytes);
    if (!copy) raise_value_error(copy.error());
    return into_py(*copy);
}

PyRef media_repr(PyObject* self) { return sp::str_object(layout_types::media_text_form(sp::value_of(self))); }

PyRef data_as_bytes(PyObject* self, PyObject*) {
    return into_py(Any0_::from(layout_types::BytesLong_::new_(layout_types::media_content(sp::value_of(self)))));
}

PyRef content_bytes(PyObject* self, PyObject*) { return sp::bytes_object(layout_types::media_content(sp::value_of(self))); }

PyRef media_html(PyObject* self, PyObject*) { return sp::str_object(layout_types::media_html(sp::value_of(self))); }
PyRef pdf_html(PyObject* self, PyObject*) { return sp::str_object(layout_types::pdf_html(sp::value_of(self))); }
PyRef mermaid_html(PyObject*, PyObject*) { return sp::str_object(layout_types::mermaid_page()); }

PyRef data_as_str(PyObject* self, PyObject*) { return sp::str_object(layout_types::document_text(sp::value_of(self))); }

// The members every media class has, in their order: the constructor's signature, to_bytes,
// size, from_bytes, the representation, hash and comparison.
template <Any0Variant V>
void add_media_members(ClassKit& kit, const char* class_doc) {
    kit.doc(class_doc)
        .template repr<&media_repr>()
        .template hash<&sp::hash>()
        .template richcompare<&sp::encoding_equality_slot<V>>()
        .template method<&sp::to_bytes>("to_bytes", "to_bytes($self)\n--\n\n")
        .template method<&sp::size>("size", "size($self)\n--\n\n")
        .template static_method<&media_from_bytes<V>>("from_bytes", "from_bytes(x)\n--\n\n");
}

enum class Mime { None, Png, Jpeg };

template <Any0Variant V, Mime M>
void define_binary_media(ClassKit& kit, const char* class_doc) {
    add_media_members<V>(kit, class_doc);
    kit.template new_<&binary_media_new<V>>().template method<&data_as_bytes>("data_as_bytes",
                                                                            "data_as_bytes($self)\n--\n\n");
    if constexpr (M == Mime::Png) kit.template method<&content_bytes>("_repr_png_", "_repr_png_($self)\n--\n\n");
    if constexpr (M == Mime::Jpeg) kit.template method<&content_bytes>("_repr_jpeg_", "_repr_jpeg_($self)\n--\n\n");
    kit.template method<&media_html>("_repr_html_", "_repr_html_($self)\n--\n\n");
}

template <Any0Variant V>
void define_text_document(ClassKit& kit, const char* class_doc) {
    add_media_members<V>(kit, class_doc);
    kit.template new_<&text_document_new<V>>().template method<&data_as_str>("data_as_str",
                                                                            "data_as_str($self)\n--\n\n");
}

}  // namespace

QEL_PY_CLASS(JpgImage_, kit) { define_binary_media<Any0Variant::JpgImage, Mime::Jpeg>(kit, "JpgImage_(data)\n--\n\n"); }
QEL_PY_CLASS(PngImage_, kit) { define_binary_media<Any0Variant::PngImage, Mime::Png>(kit, "PngImage_(data)\n--\n\n"); }
QEL_PY_CLASS(WebpImage_, kit) { define_binary_media<Any0Variant::WebpImage, Mime::None>(kit, "WebpImage_(data)\n--\n\n"); }
QEL_PY_CLASS(GifImage_, kit) { define_binary_media<Any0Variant::GifImage, Mime::None>(kit, "GifImage_(data)\n--\n\n"); }
QEL_PY_CLASS(WavSound_, kit) { define_binary_media<Any0Variant::WavSound, Mime::Png>(kit, "WavSound_(data)\n--\n\n"); }
QEL_PY_CLASS(Mp3Sound_, kit) { define_binary_media<Any0Variant::Mp3Sound, Mime::Png>(kit, "Mp3Sound_(data)\n--\n\n"); }
QEL_PY_CLASS(FlacSound_, kit) { define_binary_media<Any0Variant::FlacSound, Mime::Png>(kit, "FlacSound_(data)\n--\n\n"); }
QEL_PY_CLASS(M4aSound_, kit) { define_binary_media<Any0Variant::M4aSound, Mime::Png>(kit, "M4aSound_(data)\n--\n\n"); }
QEL_PY_CLASS(MpegVideo_, kit) { define_binary_media<Any0Variant::MpegVideo, Mime::Png>(kit, "MpegVideo_(data)\n--\n\n"); }
QEL_PY_CLASS(AviVideo_, kit) { define_binary_media<Any0Variant::AviVideo, Mime::Png>(kit, "AviVideo_(data)\n--\n\n"); }

QEL_PY_CLASS(PDF_, kit) {
    add_media_members<Any0Variant::PDF>(kit, "PDF_(data)\n--\n\n");
    kit.new_<&binary_media_new<Any0Variant::PDF>>()
        .method<&data_as_bytes>("data_as_bytes", "data_as_bytes($self)\n--\n\n")
        .method<&content_bytes>("_repr_pdf_", "_repr_pdf_($self)\n--\n\n")
        .method<&pdf_html>("_repr_html_", "_repr_html_($self)\n--\n\n");
}

QEL_PY_CLASS(SvgImage_, kit) {
    define_text_document<Any0Variant::SvgImage>(kit, "SvgImage_(data)\n--\n\n");
    kit.method<&data_as_str>("_repr_svg_", "_repr_svg_($self)\n--\n\n");
}
QEL_PY_CLASS(ExcalidrawImage_, kit) {
    define_text_document<Any0Variant::ExcalidrawImage>(kit, "ExcalidrawImage_(data)\n--\n\n");
}
QEL_PY_CLASS(MermaidDiagram_, kit) {
    define_text_document<Any0Variant::MermaidDiagram>(kit, "MermaidDiagram_(data)\n--\n\n");
    kit.method<&mermaid_html>("_repr_html_", "_repr_html_($self)\n--\n\n");
}

}  // namespace qel::python
