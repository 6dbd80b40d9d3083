import json
import os
import subprocess
import sys

import pytest

import qel

b = qel.as_bytes_for_real_no_shenanigans

SPLIT_HEADER = qel.QelOpEmptyUID_("🧊-9f0cc785ef9849a9b0a0-547665765756754367657671")


@pytest.mark.parametrize("text, header, body", [
    ("# a=1,\n# b=2\n\nbody\n", {"a": 1, "b": 2}, "body"),
    ("# a=1\n\n\nbody", {"a": 1}, "\nbody"),
    ("// a=1\n\nbody", {"a": 1}, "body"),
    ("# a=1\r\n\r\nx\r\ny", {"a": 1}, "x\ny"),
    ("#\n# a=1\n\nx", {"a": 1}, "x"),
    ("  #   name = 'x',\n# tags=['p', 'q'], n=-2.5\n\n", {"name": "x", "tags": ["p", "q"], "n": -2.5}, ""),
    ("# a=1,  # a comment\n#b=(1, None)\n \nx", {"a": 1, "b": [1, None]}, "x"),
])
def test_headers_become_dicts_and_the_body_follows(text, header, body):
    got = SPLIT_HEADER(text)
    assert b(got[0]) == b(header)
    assert str(got[1]) == body


@pytest.mark.parametrize("text", [
    "x = 1\n\nbody",       # a line before the blank line is not a comment
    "\n# a=1\n\nbody",     # the first blank line is the first line
    "# a=1\n# b=2",        # no blank line
    "# a=1\n/ b\n\nx",     # one slash is no comment marker
    "",
])
def test_texts_without_a_header_come_back_whole(text):
    got = SPLIT_HEADER(text)
    assert repr(got[0]) == "nil"
    assert str(got[1]) == text


# Header texts that a document could carry to run code, or that are not Python at all; each must
# give the failed evaluation's error value, and none may run anything.
REFUSED = [
    "# a=__import__('os').system('touch PWNED')\n\nx",
    "# a=1)\n# import os\n# os.system('touch PWNED')\n# (\n\nx",
    "# **{'a': open('PWNED', 'w')}\n\nx",
    "# a=[open('PWNED', 'w')]\n\nx",
    "# a=(lambda: 1)()\n\nx",
    "# a=ET.X.__class__\n\nx",
    "# a=2**1000000\n\nx",
    "# a=b'x'\n\nx",
    "# a=\n\nx",
]


def test_headers_that_are_not_literal_are_refused_and_run_nothing(tmp_path):
    code = (
        "import json, sys, qel\n"
        "op = qel.QelOpEmptyUID_('🧊-9f0cc785ef9849a9b0a0-547665765756754367657671')\n"
        "for text in json.loads(sys.argv[1]):\n"
        "    e = op(text)\n"
        "    print(json.dumps([type(e).__name__, repr(e.error_type()), str(e.fields()['expression'])]))\n"
        "ok = op('# kind=ET.Person, n={1: (2, 3)}, s={1}\\n\\nbody')\n"
        "print(json.dumps(['ok', repr(ok[0]['kind']), str(ok[1])]))\n"
    )
    out = subprocess.run([sys.executable, "-c", code, json.dumps(REFUSED)], capture_output=True, text=True,
                         timeout=120, cwd=tmp_path,
                         env={**os.environ, "PYTHONPATH": ":".join(sys.path), "QEL_UNKNOWN_ENTITY_TYPE": "generate"})
    lines = [json.loads(line) for line in out.stdout.splitlines()]
    assert len(lines) == len(REFUSED) + 1, out.stderr
    for line, text in zip(lines, REFUSED):
        assert line[0] == "ErrorWithoutUID_" and line[1] == "Error.PythonExpressionEvaluationError", (text, line)
        assert line[2].startswith("dict(")
    assert lines[-1] == ["ok", "ET.Person", "body"]
    assert list(tmp_path.iterdir()) == []
