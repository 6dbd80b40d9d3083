"""Printing operations: abbreviated numbers, numbered lines, reprs, pretty text and the source
line that rebuilds a value."""
import os
import subprocess
import sys

import pytest

import qel

b = qel.as_bytes_for_real_no_shenanigans


def op(h):
    return qel.QelOpEmptyUID_("🧊-" + h + "-547665765756754367657671")


HUMANIZE = op("1dad8aadae6f3d35b3a6")
NUMBER_LINES = op("08349cd69b4305a03587")
REPR = op("8e5850069546fddb11cf")
PRETTY = op("02abe8c302697fcba8b3")


@pytest.mark.parametrize("x, text", [
    (999.5, "999.5"), (999.0, "999"), (0.5, "0.5"), (-2500.0, "-2500"), (float("-inf"), "-inf"),
    (1000.0, "1K"), (1500.0, "1.5K"), (1250.0, "1.2K"), (1350.0, "1.4K"), (999999.0, "1000.0K"),
    (12345678.0, "12.3M"), (2e9, "2B"), (3.5e12, "3.5T"), (1e15, "1000T"),
    # Past the last unit a whole value is written exactly, and NaN and inf carry no suffix.
    (1e40, "9999999999999999583119736832T"), (float("nan"), "NaN"), (float("inf"), "inf"),
    (1234, "1.2K"), (qel.Int8_(-5), "-5"), (qel.UInt64_(2**64 - 1), "18446744.1T"), ("12 apples", "12 apples"),
])
def test_humanize_number(x, text):
    got = HUMANIZE(x)
    assert str(got) == text and isinstance(got, (qel.StringShort_, qel.StringMedium_, qel.StringLong_))


@pytest.mark.parametrize("text, numbered", [
    ("a\n\nb", "1 🆔 a\n2 🆔 \n3 🆔 b"),
    ("", ""),
    ("one\r\ntwo\rthree\n", "1 🆔 one\n2 🆔 two\rthree"),
    ("x\n" * 10, "\n".join(f"{i:>2} 🆔 x" for i in range(1, 11))),
])
def test_number_lines(text, numbered):
    assert str(NUMBER_LINES(text)) == numbered


def test_repr_forms():
    assert [str(REPR(x)) for x in (1, "a", [1, [2]])] == ["1", "'a'", "[1, [2]]"]
    assert str(REPR([], True)) == "[]" and str(REPR(set(), True)) == "{}"
    assert str(REPR(set(), False)) == "set()"
    assert str(REPR([1, "a", [2, 3]], True)) == "[1, 'a', [2, 3]]"
    assert str(REPR({1, 2}, True)) == "{1, 2}"
    # Only the outer level is forced onto one line: an element's own lines stay.
    wide = {"k" + str(i): "v" * 30 for i in range(4)}
    inner = str(REPR(wide))
    assert "\n" in inner
    assert str(REPR([wide, 1], True)) == "[" + inner + ", 1]"
    assert str(REPR([wide, 1], False)) == str(REPR([wide, 1]))


def test_pretty_print_value_default_indent_is_two():
    value = {"a": [1, 2], "b": "x"}
    for multiline in (False, True):
        assert str(PRETTY(value, multiline)) == str(PRETTY(value, 2, multiline))
    assert str(PRETTY(value, 0, True)) != str(PRETTY(value, 2, True))
    with pytest.raises(qel.PanicException, match="indent must not be negative"):
        PRETTY(value, -1, True)


def test_rust_let_statement_announces_the_layout_on_standard_output():
    code = ("import qel\n"
            "T = qel.QelOpEmptyUID_('🧊-4249d59a6d86b5586625-547665765756754367657671')\n"
            "print('RESULT', str(T(True, 'flag')), flush=True)\n"
            "print('RESULT', str(T('ab', 'name')), flush=True)\n")
    done = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True, timeout=60,
                          env={**os.environ, "PYTHONPATH": ":".join(sys.path)})
    assert done.returncode == 0, done.stderr
    assert done.stdout.splitlines() == [
        ">Bool<",
        "RESULT let flag: Bool_ = unsafe{ Bool_::new_from_ptr_no_copy([8,1].as_ptr()) };",
        ">StringShort<",
        "RESULT let name: StringShort_ = unsafe{ StringShort_::new_from_ptr_no_copy([17,2,97,98].as_ptr()) };",
    ]
