import os
import subprocess
import sys

import pytest

import qel

b = qel.as_bytes_for_real_no_shenanigans


def op(h):
    return qel.QelOpEmptyUID_("🧊-" + h + "-547665765756754367657671")


FIND = op("8981c8d0ea2b7b7ca782")
FIND_ALL = op("36c2d2e48811efb5193a")
CAPTURE = op("00d1f1a67a72c05da588")
CAPTURE_ALL = op("773c4c03e1d00f77dedf")
SPLIT = op("b70aaade9d20b006a38c")
REPLACE = op("82ae54224f9367d0589d")


def test_positions_count_characters_and_a_match_at_the_very_end_has_none():
    assert b(FIND("héllo", "l")) == b([2, "l"])
    assert b(FIND_ALL("a1b22", r"\d+")) == b([[1, "1"], [3, "22"]])
    assert b(FIND_ALL("ü€𝄞x", "x")) == b([[3, "x"]])  # two-, three- and four-byte characters
    assert repr(FIND("abc", "$")) == "nil" and repr(FIND("", "")) == "nil"
    assert b(FIND_ALL("abc", "$")) == b([[-1, ""]])
    assert b(FIND_ALL("", "")) == b([[-1, ""]])
    assert b(FIND_ALL("abc", "x")) == b([])


def test_match_walk_skips_an_empty_match_right_after_the_previous_one():
    # 'a*' matches empty at 0, then 'aaa'; the empty match at 4 directly behind it is passed over.
    assert b(FIND_ALL("baaa", "a*")) == b([[0, ""], [1, "aaa"]])
    assert b(SPLIT("abc", "")) == b(["", "a", "b", "c", ""])
    assert b(SPLIT("é€", "")) == b(["", "é", "€", ""])  # empty matches only between characters
    # Anchors see the whole haystack, not the rest after the previous match.
    assert b(FIND_ALL("aaa", "^a")) == b([[0, "a"]])


def test_group_dicts():
    assert b(CAPTURE("2024-05", r"(?P<y>\d+)-(\d+)")) == b({"y": "2024", "2": "05"})
    assert b(CAPTURE("a", "(a)|(b)")) == b({"1": "a"})  # a group that took no part has no entry
    assert b(CAPTURE("abc", "b")) == b({})
    assert repr(CAPTURE("abc", "x")) == "nil"
    assert b(CAPTURE_ALL("a1b2", r"(\d)|(x)")) == b([{"1": "1"}, {"1": "2"}])
    assert b(CAPTURE_ALL("abc", r"\d")) == b([])


@pytest.mark.parametrize("haystack, pattern, expected", [
    ("a1b2c", r"\d", ["a", "b", "c"]),
    ("1a2", r"\d", ["", "a", ""]),
    ("", "x", [""]),
    ("a12b", r"\d", ["a", "", "b"]),
])
def test_split_regex(haystack, pattern, expected):
    assert b(SPLIT(haystack, pattern)) == b(expected)


@pytest.mark.parametrize("replacement, expected", [
    ("<$1>", "a<1>b<2>"),
    ("$$", "a$b$"),
    ("$9", "ab"),               # no such group
    ("${1}x", "a1xb2x"),
    ("$1x", "ab"),              # the reference is the whole run: a group named '1x'
    ("[$0]", "a[1]b[2]"),
    ("$ ${ $-", "a$ ${ $-b$ ${ $-"),  # a '$' that starts no reference stays
    ("${}", "ab"),
    ("<$d>", "a<1>b<2>"),
])
def test_replacement_expansion(replacement, expected):
    assert str(REPLACE("a1b2", r"(?P<d>\d)", replacement)) == expected


def test_replace_regex_without_a_match_and_the_examples():
    assert str(REPLACE("abc", "x", "y")) == "abc"
    assert str(REPLACE("a1", r"(\d)", "$1a")) == "a"
    assert str(REPLACE("a1", r"(\d)", "${1}a")) == "a1a"
    assert str(REPLACE("héllo", "l+", "L")) == "héLo"


def test_a_refused_pattern_is_an_error_value_for_every_operation():
    # Error types are made up on the fly only when the process is told to.
    code = (
        "import qel\n"
        "b = qel.as_bytes_for_real_no_shenanigans\n"
        "op = lambda h: qel.QelOpEmptyUID_('🧊-' + h + '-547665765756754367657671')\n"
        "calls = [(h, ('x', p)) for h in ('8981c8d0ea2b7b7ca782', '36c2d2e48811efb5193a', '00d1f1a67a72c05da588',\n"
        "         '773c4c03e1d00f77dedf', 'b70aaade9d20b006a38c') for p in ('(', r'(a)\\1', '(?=a)')]\n"
        "calls += [('82ae54224f9367d0589d', ('x', '(', 'y'))]\n"
        "for h, args in calls:\n"
        "    e = op(h)(*args)\n"
        "    print(type(e).__name__, repr(e), b(e.fields()) == b({'pattern': args[1]}))\n"
    )
    out = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True, timeout=120,
                         env={**os.environ, "PYTHONPATH": ":".join(sys.path), "QEL_UNKNOWN_ENTITY_TYPE": "generate"})
    lines = out.stdout.splitlines()
    assert len(lines) == 16, out.stderr
    for line in lines:
        assert line.startswith("ErrorWithoutUID_ Error.InvalidRegexPattern(pattern=") and line.endswith(" True"), line
    assert out.stderr == ""  # the engine's own diagnosis is not printed
