"""Image, sound, video and document values: construction, bytes, text forms and notebook output."""
import base64
import re

import pytest

import qel

BINARY = [
    # class, header, media type, MIME method
    (qel.JpgImage_, (75, 2), "image/jpeg", "_repr_jpeg_"),
    (qel.PngImage_, (75, 3), "image/png", "_repr_png_"),
    (qel.WebpImage_, (75, 4), "image/webp", None),
    (qel.GifImage_, (75, 5), "image/gif", None),
    (qel.WavSound_, (76, 1), "audio/wav", "_repr_png_"),
    (qel.Mp3Sound_, (76, 2), "audio/mpeg", "_repr_png_"),
    (qel.FlacSound_, (76, 3), "audio/flac", "_repr_png_"),
    (qel.M4aSound_, (76, 4), "audio/mpeg", "_repr_png_"),
    (qel.MpegVideo_, (77, 1), "video/mp4", "_repr_png_"),
    (qel.AviVideo_, (77, 2), "video/avi", "_repr_png_"),
]
DIGEST = re.compile(r"^'🗿-[0-9a-f]{64}'\)$")


def test_empty_png():
    p = qel.PngImage_(b"")
    assert p.to_bytes() == bytes([75, 3, 0, 0, 0, 0])
    assert p.size() == 6
    assert p._repr_png_() == b""
    assert type(p.data_as_bytes()).__name__ == "BytesLong_" and bytes(p.data_as_bytes()) == b""
    # BLAKE3 of the six encoded bytes
    assert repr(p) == "PngImage('🗿-b367a0f3ceb42034647a65c80910e6c785856cf6de18c13cdf22acf4f55ba869')"
    assert 'src="data:image/png;base64," alt' in p._repr_html_()


@pytest.mark.parametrize("cls, header, media, mime", BINARY)
def test_binary_media_family(cls, header, media, mime):
    content = bytes(range(256)) * 3
    v = cls(content)
    assert v.to_bytes() == bytes(header) + len(content).to_bytes(4, "little") + content
    assert v.size() == 6 + len(content)
    assert bytes(v.data_as_bytes()) == content
    name = cls.__name__[:-1]
    assert repr(v).startswith(name + "(") and DIGEST.match(repr(v)[len(name) + 1:])
    assert cls.__text_signature__ == "(data)"
    if mime:
        assert getattr(v, mime)() == content
    for other in ("_repr_png_", "_repr_jpeg_", "_repr_pdf_"):
        if other != mime:
            assert not hasattr(v, other)
    html = v._repr_html_()
    b64 = base64.b64encode(content).decode()
    assert f"data:{media};base64,{b64}" in html and repr(v) in html and not html.endswith("\n")
    if header[0] != 75:
        assert f'type="{media}"' in html
    assert ("🧨 AVI does not play correctly in browsers?" in html) == (cls is qel.AviVideo_)


def test_image_html_lines():
    lines = qel.GifImage_(b"ab")._repr_html_().split("\n")
    v = qel.GifImage_(b"ab")
    assert lines == [
        '<div style="border: 2px solid white; padding: 10px; display: inline-block;">',
        " " * 16 + f'<p style="text-align: center;">{v!r}</p>',
        " " * 16 + '<img src="data:image/gif;base64,YWI=" alt="Embedded Image">',
        " " * 12 + "</div>",
    ]
    sound = qel.WavSound_(b"ab")._repr_html_().split("\n")
    assert sound[2:] == [
        " " * 16 + "<audio controls>",
        " " * 20 + '<source src="data:audio/wav;base64,YWI=" type="audio/wav">',
        " " * 20 + "Your browser does not support the audio element.",
        " " * 16 + "</audio>",
        " " * 12 + "</div>",
    ]


def test_every_bytes_form_gives_the_same_value():
    for content in (b"", b"x" * 255, b"y" * 300):
        forms = [content, qel.BytesLong_(content)]
        if len(content) < 256:
            forms.append(qel.BytesShort_(content))
        if len(content) < 65536:
            forms.append(qel.BytesMedium_(content))

        class MyBytes(bytes):
            pass

        forms.append(MyBytes(content))
        values = [qel.Mp3Sound_(f) for f in forms]
        assert all(v == values[0] and hash(v) == hash(values[0]) for v in values)


@pytest.mark.parametrize("cls", [qel.PngImage_, qel.AviVideo_, qel.PDF_])
@pytest.mark.parametrize("arg", [bytearray(b"x"), memoryview(b"x"), "x", 5, None])
def test_binary_constructor_refusals(cls, arg):
    with pytest.raises(ValueError) as e:
        cls(arg)
    assert str(e.value) == cls.__name__ + " constructor expects bytes, BytesShort_, BytesMedium_, or BytesLong_"


def test_argument_errors_and_keyword():
    assert qel.PngImage_(data=b"a") == qel.PngImage_(b"a")
    with pytest.raises(TypeError):
        qel.PngImage_()
    with pytest.raises(TypeError):
        qel.PngImage_(b"a", b"b")
    with pytest.raises(TypeError, match="data"):
        qel.SvgImage_(b"<svg/>")


def test_comparison_and_hash():
    png, jpg = qel.PngImage_(b"same"), qel.JpgImage_(b"same")
    assert png != jpg and repr(png)[3:] != repr(jpg)[3:]
    assert png == qel.PngImage_(b"same") and png != qel.PngImage_(b"other")
    with pytest.raises(TypeError):
        png < qel.PngImage_(b"same")
    svg, mermaid = qel.SvgImage_("t"), qel.MermaidDiagram_("t")
    assert svg != mermaid and repr(svg).split("(")[1] != repr(mermaid).split("(")[1]
    assert hash(png) == hash(qel.PngImage_.from_bytes(png.to_bytes()))


@pytest.mark.parametrize("cls, data", [
    (qel.PngImage_, b"abc"), (qel.PDF_, b"%PDF"), (qel.SvgImage_, "<svg/>"),
    (qel.ExcalidrawImage_, "{}"), (qel.MermaidDiagram_, "graph TD; A-->B"),
])
def test_from_bytes_round_trip(cls, data):
    v = cls(data)
    again = cls.from_bytes(v.to_bytes())
    assert type(again) is cls and again == v and repr(again) == repr(v)


@pytest.mark.parametrize("cls, raw", [
    (qel.PngImage_, bytes([75, 3, 1, 0, 0])),              # shorter than its length field says
    (qel.PngImage_, bytes([75, 3, 0, 0, 0, 0, 1])),        # a byte after the value
    (qel.PngImage_, bytes([75, 2, 0, 0, 0, 0])),           # another class's header
    (qel.PngImage_, b""),
    (qel.PDF_, bytes([88, 1, 0, 0, 0, 0, 0])),
    (qel.SvgImage_, bytes([75, 6, 20, 0])),                # bytes where the text belongs
    (qel.SvgImage_, bytes([75, 6, 17, 1, 0xFF])),          # text that is not UTF-8
])
def test_from_bytes_refuses_what_is_not_one_whole_value(cls, raw):
    with pytest.raises(ValueError):
        cls.from_bytes(raw)
    with pytest.raises(TypeError, match="x"):
        cls.from_bytes("text")


def test_pdf():
    p = qel.PDF_(b"")
    assert p.to_bytes() == bytes([88, 1, 0, 0, 0, 0, 0, 0]) and p.size() == 8 and p._repr_pdf_() == b""
    assert DIGEST.match(repr(p)[len("PDF("):])
    assert qel.PDF_(b"ab") == qel.PDF_(qel.BytesMedium_(b"ab")) == qel.PDF_(qel.BytesShort_(b"ab"))
    q = qel.PDF_(b"%PDF-1.4")
    lines = q._repr_html_().split("\n")
    uri = "data:application/pdf;base64," + base64.b64encode(b"%PDF-1.4").decode()
    assert len(lines) == 11
    assert [len(l) - len(l.lstrip(" ")) for l in lines] == [0, 16, 20, 16, 16, 20, 16, 16, 20, 16, 12]
    assert lines[2].endswith(repr(q) + "</span>")
    assert lines[5] == " " * 20 + f'<embed src="{uri}" type="application/pdf" width="800" height="600" ' \
                                  'style="display: block; border: none;" />'
    assert f'<a href="{uri}" download="document.pdf"' in lines[8] and lines[8].endswith("📄 Download PDF</a>")
    assert 'base64," type' in p._repr_html_()


def test_text_documents():
    assert qel.SvgImage_("").to_bytes() == bytes([75, 6, 17, 0]) and qel.SvgImage_("").size() == 4
    assert qel.SvgImage_("").data_as_str() == "" == qel.SvgImage_("")._repr_svg_()
    for n, head in ((255, 2), (256, 3), (65535, 3), (65536, 9)):
        text = "s" * n
        v = qel.SvgImage_(text)
        assert v.size() == 2 + head + n
        assert v.data_as_str() == text and v._repr_svg_() == text
    accented = qel.ExcalidrawImage_("é")
    assert accented.to_bytes() == bytes([75, 7, 17, 2]) + "é".encode()
    assert accented.data_as_str() == "é"
    assert [m for m in ("_repr_svg_", "_repr_html_") if hasattr(accented, m)] == []
    assert qel.MermaidDiagram_("x").to_bytes() == bytes([75, 8, 17, 1, 120])


def test_mermaid_page_is_one_fixed_editor():
    a = qel.MermaidDiagram_("graph TD; A-->B")._repr_html_()
    assert a == qel.MermaidDiagram_("sequenceDiagram")._repr_html_()
    assert a.startswith("<!DOCTYPE html>") and "<title>Graphs with Mermaid</title>" in a
    assert "A-->B" not in a
    assert re.search(r'<script src="[^"]*mermaid@[0-9.]+/dist/mermaid\.min\.js" integrity="sha384-[A-Za-z0-9+/]{64}"', a)
    assert 'id="mermaidCode" placeholder="Enter Mermaid diagram code here..."' in a
    assert "'Error: ' + e.str" in a


def test_layout_type_objects_build_media_values():
    assert qel.PngImage(b"abc") == qel.PngImage_(b"abc")
    assert qel.MermaidDiagram_("x") == qel.MermaidDiagram_.from_bytes(bytes([75, 8, 17, 1, 120]))
    assert qel.Value(qel.AviVideo_(b"v")).to_bytes()[8:] == qel.AviVideo_(b"v").to_bytes()
