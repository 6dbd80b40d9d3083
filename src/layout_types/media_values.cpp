#include "layout_types/media_values.hpp"

#include <fmt/format.h>

#include <array>

#include "kit/panic.hpp"
#include "union_types/type_string.hpp"
#include "various/digests.hpp"
#include "various/memory/write.hpp"
#include "various/utf8.hpp"

namespace qel::layout_types {
namespace {

namespace mem = various::memory;
using V = Any0Variant;

constexpr std::array<MediaKind, 14> kMediaKinds = {{
    {V::JpgImage, "JpgImage", "image/jpeg"},
    {V::PngImage, "PngImage", "image/png"},
    {V::WebpImage, "WebpImage", "image/webp"},
    {V::GifImage, "GifImage", "image/gif"},
    {V::WavSound, "WavSound", "audio/wav"},
    {V::Mp3Sound, "Mp3Sound", "audio/mpeg"},
    {V::FlacSound, "FlacSound", "audio/flac"},
    {V::M4aSound, "M4aSound", "audio/mpeg"},
    {V::MpegVideo, "MpegVideo", "video/mp4"},
    {V::AviVideo, "AviVideo", "video/avi"},
    {V::PDF, "PDF", "application/pdf"},
    {V::SvgImage, "SvgImage", ""},
    {V::ExcalidrawImage, "ExcalidrawImage", ""},
    {V::MermaidDiagram, "MermaidDiagram", ""},
}};

bool is_document(V v) { return v == V::SvgImage || v == V::ExcalidrawImage || v == V::MermaidDiagram; }

// Where the content starts: after the two header bytes and the length field.
std::size_t content_offset(V v) { return v == V::PDF ? 8 : 6; }

const std::uint8_t* written(mem::BufferControl bc) {
    mem::finalize_allocation(bc);
    return reinterpret_cast<const std::uint8_t*>(bc.start);
}

const std::uint8_t* document_value(std::uint8_t sub, std::string_view text) {
    const std::vector<std::uint8_t> string_value = union_types::encode_string(text);
    const std::array<std::uint8_t, 2> header = {75, sub};
    mem::BufferControl bc = mem::get_buffer_control(mem::Shelf::Default);
    bc = mem::write_raw(bc, std::span<const std::uint8_t>(header));
    bc = mem::write_raw(bc, std::span<const std::uint8_t>(string_value));
    return written(bc);
}

}  // namespace

ExcalidrawImage_ ExcalidrawImage_::new_(std::string_view text) { return at(document_value(7, text)); }
MermaidDiagram_ MermaidDiagram_::new_(std::string_view text) { return at(document_value(8, text)); }

const MediaKind* media_kind_of(Any0Variant variant) noexcept {
    for (const MediaKind& k : kMediaKinds)
        if (k.variant == variant) return &k;
    return nullptr;
}

std::expected<void, std::string> media_length_fits(Any0Variant variant, std::uint64_t n) {
    const std::uint64_t limit = variant == V::PDF ? (std::uint64_t{1} << 48) - 1 : 0xFFFF'FFFFull;
    if (n <= limit) return {};
    return std::unexpected(fmt::format("{}_ content of {} bytes does not fit its length field (at most {} bytes)",
                                       kLayouts[static_cast<std::size_t>(variant)].name, n, limit));
}

Any0_ new_binary_media(Any0Variant variant, ValueBytes content) {
    switch (variant) {
    case V::JpgImage: return Any0_::from(JpgImage_::new_(content));
    case V::PngImage: return Any0_::from(PngImage_::new_(content));
    case V::WebpImage: return Any0_::from(WebpImage_::new_(content));
    case V::GifImage: return Any0_::from(GifImage_::new_(content));
    case V::WavSound: return Any0_::from(WavSound_::new_(content));
    case V::Mp3Sound: return Any0_::from(Mp3Sound_::new_(content));
    case V::FlacSound: return Any0_::from(FlacSound_::new_(content));
    case V::M4aSound: return Any0_::from(M4aSound_::new_(content));
    case V::MpegVideo: return Any0_::from(MpegVideo_::new_(content));
    case V::AviVideo: return Any0_::from(AviVideo_::new_(content));
    case V::PDF: return Any0_::from(PDF_::new_(content));
    default: qel::panic("💥 new_binary_media of a layout that is no binary media 💥");
    }
}

Any0_ new_text_document(Any0Variant variant, std::string_view text) {
    switch (variant) {
    case V::SvgImage: return Any0_::from(SvgImage_::new_(text));
    case V::ExcalidrawImage: return Any0_::from(ExcalidrawImage_::new_(text));
    case V::MermaidDiagram: return Any0_::from(MermaidDiagram_::new_(text));
    default: qel::panic("💥 new_text_document of a layout that is no text document 💥");
    }
}

ValueBytes media_content(const Any0_& value) {
    const ValueBytes all = value.to_bytes();
    const std::size_t offset = content_offset(value.variant());
    return all.subspan(offset);
}

std::string_view document_text(const Any0_& value) {
    const std::uint8_t* p = *value.ptr_to_data();
    return qel_value_from_pointer_no_copy(p + 2).narrow<String_>()->as_str();
}

std::string media_text_form(const Any0_& value) {
    const MediaKind* k = media_kind_of(value.variant());
    if (!k) qel::panic("💥 media_text_form of a layout that is no media 💥");
    return fmt::format("{}('🗿-{}')", k->kind, various::blake3_hex(value.to_bytes()));
}

std::string media_html(const Any0_& value) {
    const MediaKind* k = media_kind_of(value.variant());
    if (!k || value.variant() == V::PDF || is_document(value.variant()))
        qel::panic("💥 media_html of a layout that is no image, sound or video 💥");
    const std::string text = media_text_form(value);
    const std::string uri = fmt::format("data:{};base64,{}", k->media_type, various::base64(media_content(value)));
    const std::string head = "<div style=\"border: 2px solid white; padding: 10px; display: inline-block;\">\n" +
                             std::string(16, ' ') + "<p style=\"text-align: center;\">" + text + "</p>\n";
    const std::uint8_t family = value.to_bytes()[0];
    if (family == 75)
        return head + std::string(16, ' ') + "<img src=\"" + uri + "\" alt=\"Embedded Image\">\n" + std::string(12, ' ') +
               "</div>";
    const std::string element = family == 76 ? "audio" : "video";
    std::string out = head;
    if (value.variant() == V::AviVideo)
        out += std::string(16, ' ') + "<p style=\"text-align: center;\">🧨 AVI does not play correctly in browsers?</p>\n";
    out += std::string(16, ' ') + "<" + element + " controls>\n";
    out += std::string(20, ' ') + "<source src=\"" + uri + "\" type=\"" + std::string(k->media_type) + "\">\n";
    out += std::string(20, ' ') + "Your browser does not support the " + element + " element.\n";
    out += std::string(16, ' ') + "</" + element + ">\n";
    out += std::string(12, ' ') + "</div>";
    return out;
}

std::string pdf_html(const Any0_& value) {
    if (value.variant() != V::PDF) qel::panic("💥 pdf_html of a value that is no PDF 💥");
    const std::string text = media_text_form(value);
    const std::string uri = "data:application/pdf;base64," + various::base64(media_content(value));
    const std::string s12(12, ' '), s16(16, ' '), s20(20, ' ');
    std::string out;
    out += "<div style=\"border: 2px solid #333; border-radius: 8px; padding: 15px; display: inline-block; "
           "background-color: #1e1e1e;\">\n";
    out += s16 + "<div style=\"text-align: center; margin-bottom: 10px;\">\n";
    out += s20 + "<span style=\"font-family: monospace; color: #d4d4d4; font-size: 14px;\">" + text + "</span>\n";
    out += s16 + "</div>\n";
    out += s16 + "<div style=\"position: relative; width: 800px; height: 600px; background-color: #2d2d2d; "
                 "border-radius: 4px; overflow: hidden;\">\n";
    out += s20 + "<embed src=\"" + uri +
           "\" type=\"application/pdf\" width=\"800\" height=\"600\" style=\"display: block; border: none;\" />\n";
    out += s16 + "</div>\n";
    out += s16 + "<div style=\"text-align: center; margin-top: 10px;\">\n";
    out += s20 + "<a href=\"" + uri +
           "\" download=\"document.pdf\" style=\"display: inline-block; padding: 8px 16px; background-color: #0e639c; "
           "color: white; text-decoration: none; border-radius: 4px; font-weight: bold;\">📄 Download PDF</a>\n";
    out += s16 + "</div>\n";
    out += s12 + "</div>";
    return out;
}

std::expected<void, std::string> check_whole_media_value(Any0Variant variant, ValueBytes bytes) {
    const auto& info = kLayouts[static_cast<std::size_t>(variant)];
    const std::string name = std::string(info.name) + "_";
    if (bytes.size() < 2 || bytes[0] != info.header0 || bytes[1] != info.header1)
        return std::unexpected("the bytes do not begin with the header of " + name);
    auto size = checked_size_of_value(bytes);
    if (!size) return std::unexpected(std::move(size.error()));
    if (*size != bytes.size())
        return std::unexpected(fmt::format("{} value of {} bytes given {} bytes", name, *size, bytes.size()));
    if (is_document(variant)) {
        const std::uint8_t h = bytes[2];
        const std::size_t head = h == 17 ? 2 : h == 18 ? 3 : h == 19 ? 9 : 0;
        if (head == 0) return std::unexpected(name + " must hold a string value after its header");
        const std::string_view text(reinterpret_cast<const char*>(bytes.data()) + 2 + head, bytes.size() - 2 - head);
        if (!various::is_valid_utf8(text)) return std::unexpected(name + " text is not valid UTF-8");
    }
    return {};
}

std::string_view mermaid_page() {
    // mermaid 10.9.1, dist/mermaid.min.js; the integrity hash is that file's SHA-384.
    static constexpr std::string_view kPage = R"PAGE(<!DOCTYPE html>
<html lang="en">
<head>
    <meta charset="UTF-8">
    <meta name="viewport" content="width=device-width, initial-scale=1.0">
    <title>Graphs with Mermaid</title>
    <style>
        @import url('https://fonts.googleapis.com/css2?family=Helvetica+Neue:wght@400;700&family=Inter:wght@400;700&display=swap');
        body {
            display: flex;
            flex-direction: column;
            align-items: center;
            justify-content: center;
            margin: 0;
            min-height: 100vh;
            background-color: #000;
            background-image: radial-gradient(circle at 50% 0%, #0b2a3a 0%, #000 70%);
            background-size: cover;
            color: white;
            font-family: 'Helvetica Neue', sans-serif;
        }
        .container {
            width: 90%;
            max-width: 1200px;
            margin: 0 auto;
        }
        .headline {
            font-size: 48px;
            font-weight: bold;
            font-family: 'Inter', sans-serif;
            background: linear-gradient(90deg, #00d4ff, #00ffb3);
            -webkit-background-clip: text;
            background-clip: text;
            -webkit-text-fill-color: transparent;
        }
        .subheadline {
            font-size: 14px;
            letter-spacing: 1.2px;
            font-weight: 100;
        }
        textarea {
            width: 100%;
            height: 400px;
            padding: 20px;
            font-size: 16px;
            border-radius: 20px;
            border: 1px solid #ccc;
            box-shadow: 0 4px 12px rgba(0, 0, 0, 0.3);
            resize: vertical;
            box-sizing: border-box;
        }
        #preview {
            width: 100%;
            min-height: 400px;
            background-color: white;
            border-radius: 20px;
            overflow-x: auto;
        }
        .error {
            color: red;
            font-weight: bold;
        }
    </style>
</head>
<body>
    <div class="container">
        <div class="headline">Graphs</div>
        <div class="subheadline">Representing Graphs using Mermaid</div>
        <textarea id="mermaidCode" placeholder="Enter Mermaid diagram code here..."></textarea>
        <div id="error" class="error"></div>
        <div id="preview"></div>
    </div>
    <script src="https://cdn.jsdelivr.net/npm/mermaid@10.9.1/dist/mermaid.min.js" integrity="sha384-WmdflGW9aGfoBdHc4rRyWzYuAjEmDwMdGdiPNacbwfGKxBW/SO6guzuQ76qjnSlr" crossorigin="anonymous"></script>
    <script>
        document.addEventListener('DOMContentLoaded', function () {
            mermaid.initialize({ startOnLoad: false });
            const code = document.getElementById('mermaidCode');
            const error = document.getElementById('error');
            const preview = document.getElementById('preview');
            code.addEventListener('input', async function () {
                error.textContent = '';
                preview.innerHTML = '';
                try {
                    await mermaid.parse(code.value);
                    const diagram = document.createElement('div');
                    diagram.className = 'mermaid';
                    diagram.textContent = code.value;
                    preview.appendChild(diagram);
                    await mermaid.init(undefined, diagram);
                } catch (e) {
                    error.textContent = 'Error: ' + e.str;
                }
            });
        });
    </script>
</body>
</html>
)PAGE";
    return kPage;
}

}  // namespace qel::layout_types
