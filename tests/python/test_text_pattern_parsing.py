"""Texts read through the string-pattern types. ParseError is no built-in type, so the failing
parses run in a child process that makes tokens for unknown names."""
import json
import os
import subprocess
import sys

import pytest

import qel

b = qel.as_bytes_for_real_no_shenanigans


def op(h):
    return qel.QelOpEmptyUID_("🧊-" + h + "-547665765756754367657671")


PARSE2 = op("4cd382073de8cb856806")
NIBBLE = op("de5c9c5f5a12b14b934c")
PREFIX_LINES = op("380c74086736ff37eea3")
E = qel.EachLineStartsWith["# "]
PAREN = qel.BoundedBy["(", ")"]
GREETING = qel.Sequence["hello, ", "name": PAREN]


@pytest.mark.parametrize("text, expected", [
    ("", ""), ("\n", "# \n# "), ("a", "# a"), ("a\nb", "# a\n# b"), ("a\n", "# a\n# "),
    ("a\r\nb", "# a\n# b"), ("a\n\nb", "# a\n# \n# b"), ("a\r", "# a\r"),
])
def test_prefix_lines(text, expected):
    assert str(PREFIX_LINES(text, E)) == expected


def test_prefix_lines_with_an_empty_prefix_keeps_the_lines():
    assert str(PREFIX_LINES("a\r\nb\n", qel.EachLineStartsWith[""])) == "a\nb\n"


def test_successful_parses():
    assert str(PARSE2("# a\n# b", E)) == "a\nb"
    assert str(PARSE2("# a\r\n# b", E)) == "a\nb"
    assert str(PARSE2("", qel.EachLineStartsWith[""])) == ""
    assert str(PARSE2("(a)", PAREN)) == "a"
    assert b(PARSE2("hello, (bob)", GREETING)) == b({"name": "bob"})
    assert b(PARSE2([1, 2], qel.Sequence["x": qel.Int, "y": qel.Int])) == b({"x": 1, "y": 2})


def test_nibble_gives_the_match_and_the_rest():
    assert b(NIBBLE("hello, (bob) x", GREETING)) == b([{"name": "bob"}, " x"])
    assert b(NIBBLE("bye", GREETING)) == b([None, "bye"])
    assert b(NIBBLE("(a)b", PAREN)) == b(["a", "b"])
    assert b(NIBBLE("a)b", PAREN)) == b([None, "a)b"])
    assert b(NIBBLE("# a\n# b\nc", E)) == b(["a\nb", "c"])
    assert b(NIBBLE("xx(a)y", qel.FindFirst[PAREN])) == b([["xx", "a"], "y"])
    # a search that finds nothing reports the whole text as skipped, nothing found, nothing left
    assert b(NIBBLE("xx", qel.FindFirst[PAREN])) == b([["xx", None], ""])


def test_nibble_of_unmatched_pattern_types_stops():
    with pytest.raises(qel.PanicException, match="^not yet implemented$"):
        NIBBLE("1", qel.Repeated[qel.Int])
    with pytest.raises(qel.PanicException, match="^💥 'nibble' is not implemented for type Int"):
        NIBBLE("1", qel.Int)


CHILD = r"""
import json
import qel
def op(h):
    return qel.QelOpEmptyUID_("🧊-" + h + "-547665765756754367657671")
PARSE2 = op("4cd382073de8cb856806")
E = qel.EachLineStartsWith["# "]
PAREN = qel.BoundedBy["(", ")"]
GREETING = qel.Sequence["hello, ", "name": PAREN]
def what(out):
    it = out.items()
    fields = {}
    while True:
        try:
            k, v = it._next_for_patching_()
        except StopIteration:
            break
        fields[str(k)] = str(v)
    return [type(out).__name__, repr(out).split("(")[0], fields]
cases = {
    "empty_line": what(PARSE2("# a\n", E)),
    "bad_line": what(PARSE2("# a\nb", E)),
    "no_prefix": what(PARSE2("", E)),
    "long_no_prefix": what(PARSE2("x" * 30, qel.EachLineStartsWith["p" * 25])),
    "cut_in_character": what(PARSE2("a" * 19 + "é" + "b", E)),
    "paren_more": what(PARSE2("(a) b", PAREN)),
    "paren_none": what(PARSE2("a", PAREN)),
    "paren_long": what(PARSE2("0123456789abcdefghijKLM", PAREN)),
    "seq_none": what(PARSE2("bye", GREETING)),
    "seq_more": what(PARSE2("hello, (bob)!", GREETING)),
    "array_none": what(PARSE2(["a", 2], qel.Sequence["x": qel.Int, "y": qel.Int])),
    "array_more": what(PARSE2([1, 2, 3, 4], qel.Sequence["x": qel.Int, "y": qel.Int])),
}
print(json.dumps(cases))
"""


@pytest.fixture(scope="module")
def failures():
    env = {k: v for k, v in os.environ.items() if not k.startswith("QEL_")}
    env.update({"PYTHONPATH": ":".join(sys.path), "QEL_UNKNOWN_ENTITY_TYPE": "generate"})
    done = subprocess.run([sys.executable, "-c", CHILD], capture_output=True, text=True, env=env, timeout=120)
    assert done.returncode == 0, done.stderr[-3000:]
    return json.loads(done.stdout.splitlines()[-1])


@pytest.mark.parametrize("case, message", [
    ("empty_line", "in parse2: string ends with a newline indicating an empty line"),
    ("bad_line", "in parse2: line 'b' did not start with '# '"),
    ("no_prefix", "in parse2: string  did not start with # "),
    ("long_no_prefix", "in parse2: string " + "x" * 20 + " did not start with " + "p" * 20),
    ("cut_in_character", "in parse2: string " + "a" * 19 + " did not start with # "),
    ("paren_more", "in parse2 for BoundedBy_: string (a) b did not matched bounded_by, but there was more left"),
    ("paren_none", "in parse2 for BoundedBy_: string a did not match bounded_by"),
    ("paren_long", "in parse2 for BoundedBy_: string 0123456789abcdefghij did not match bounded_by"),
    ("seq_none", "in parse2 for Sequence_: string bye did not match sequence"),
    ("seq_more", "in parse2 for Sequence_: string hello, (bob)! did not matched sequence, but there was more left"),
    ("array_none", "in parse2 for Sequence_: array of length 2 did not match sequence pattern"),
    ("array_more", "in parse2 for Sequence_: array matched sequence pattern, but 2 elements were left unconsumed"),
])
def test_failed_parses_are_parse_errors(failures, case, message):
    assert failures[case] == ["ErrorWithoutUID_", "Error.ParseError", {"what": message}]
