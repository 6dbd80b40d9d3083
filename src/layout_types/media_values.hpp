#pragma once
// The media values: images, sounds and videos (two header bytes, a u32 length, the file's bytes),
// PDF documents (88/1, a u48 length, the bytes) and the text documents SVG, Excalidraw and
// Mermaid (75/6, 75/7, 75/8 and one string value). Their content is opaque: nothing here looks
// into it. A value names itself by the BLAKE3 digest of its whole encoding.
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "layout_types/any0.hpp"

namespace qel::layout_types {

// One media class: its layout, the first word of its text form and, for the binary classes, the
// media type of its HTML data URI ("" for the documents).
struct MediaKind {
    Any0Variant variant;
    std::string_view kind;
    std::string_view media_type;
};

// The description of a media layout, or nothing for any other layout.
const MediaKind* media_kind_of(Any0Variant variant) noexcept;

// Whether `n` content bytes fit the length field of the layout (u32, u48 for PDF); the refusal
// text otherwise. Checked before anything is written.
std::expected<void, std::string> media_length_fits(Any0Variant variant, std::uint64_t n);
// A new binary media value (an image, sound, video or PDF) on the calling thread's shelf; the
// caller has checked the length with `media_length_fits`.
Any0_ new_binary_media(Any0Variant variant, ValueBytes content);
// A new text document (SvgImage, ExcalidrawImage, MermaidDiagram) on the calling thread's shelf.
Any0_ new_text_document(Any0Variant variant, std::string_view text);

// The content of a binary media value, in place.
ValueBytes media_content(const Any0_& value);
// The text of a document value, in place: the string value at offset 2, in any of its forms.
std::string_view document_text(const Any0_& value);

// "PngImage('🗿-" + the BLAKE3 digest of the whole encoding in hex + "')".
std::string media_text_form(const Any0_& value);

// The notebook HTML of an image, sound or video value, and of a PDF value.
std::string media_html(const Any0_& value);
std::string pdf_html(const Any0_& value);
// The fixed live-editor page shown for every Mermaid diagram.
std::string_view mermaid_page();

// Whether `bytes` are exactly one whole value of the media layout (its own header, a length
// field that matches the byte count, and for the documents one string value of valid UTF-8);
// the refusal text otherwise.
std::expected<void, std::string> check_whole_media_value(Any0Variant variant, ValueBytes bytes);

}  // namespace qel::layout_types
