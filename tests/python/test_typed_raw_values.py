import os
import subprocess
import sys

import pytest

import qel

b = qel.as_bytes_for_real_no_shenanigans


def op(h):
    return qel.QelOpEmptyUID_("🧊-" + h + "-547665765756754367657671")


TO = "c2b6fea6a79c03ff95a7"
SVG_UNCHECKED = "8b1459c3349e84cf7ce7"
CONSTRUCT = "ad011e66ae51c6c9ceaf"
TO_STRING = "c79e40402b5bc37ae143"


@pytest.mark.parametrize("tp, header", [
    (qel.PngImage, bytes([75, 3])),
    (qel.JpgImage, bytes([75, 2])),
    (qel.WavSound, bytes([76, 1])),
    (qel.AviVideo, bytes([77, 2])),
])
def test_bytes_become_media_whatever_they_hold(tp, header):
    assert b(op(TO)(b"x", tp)) == header + bytes([1, 0, 0, 0]) + b"x"


def test_texts_become_text_media():
    assert b(op(TO)("<svg/>", qel.SvgImage)) == bytes([75, 6]) + b("<svg/>")
    assert b(op(TO)("graph", qel.MermaidDiagram)) == bytes([75, 8]) + b("graph")
    assert b(op(SVG_UNCHECKED)("")) == bytes([75, 6]) + b("")


@pytest.mark.parametrize("data, tp, start", [
    (b"x", qel.SvgImage, "not implemented: 'to' not implemented to convert bytes to "),
    ("x", qel.PngImage, "not implemented: 'to' not implemented to convert strings to "),
])
def test_wrong_target_layouts_panic(data, tp, start):
    with pytest.raises(qel.PanicException) as e:
        op(TO)(data, tp)
    assert str(e.value).startswith(start)


def test_construct_refuses_what_is_no_text_or_bytes():
    # "WrongDataFormat" is no built-in name: without a parent process only the "generate"
    # policy names it.
    code = (
        "import qel\n"
        "op = lambda h: qel.QelOpEmptyUID_('🧊-' + h + '-547665765756754367657671')\n"
        "err = op('%s')(5, 'png')\n"
        "print(repr(err).replace(chr(10), ' '))\n"
        "print(repr(err.what))\n"
    ) % CONSTRUCT
    out = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True,
                         env={**os.environ, "PYTHONPATH": ":".join(sys.path), "QEL_UNKNOWN_ENTITY_TYPE": "generate"})
    lines = out.stdout.splitlines()
    assert len(lines) == 2, out.stderr
    assert "WrongDataFormat" in lines[0]
    assert "In `construct_typed_qel_value`, `data` must be a String or Bytes" in lines[1]


@pytest.mark.parametrize("value, text", [
    (42, "42"),
    ("abc", "abc"),
    ("", ""),
    ("héé", "héé"),
    (1.5, "1.5"),
])
def test_to_string(value, text):
    assert str(op(TO_STRING)(value)) == text
