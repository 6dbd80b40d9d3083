import os
import subprocess
import sys

import pytest

import qel

b = qel.as_bytes_for_real_no_shenanigans


def op(h):
    return qel.QelOpEmptyUID_("🧊-" + h + "-547665765756754367657671")


REMOVE_LINES = op("e3b0ec7a420cf5b24e76")
DROP_LEADING = op("f2bda40e2a5e265fa1c3")
DROP_TRAILING = op("7c03d81316050be5caef")


@pytest.mark.parametrize("text, start, end, expected", [
    ("a\nb\nc", 2, 2, "a\nc"),
    ("a\nb\nc", 1, 1, "b\nc"),
    ("a\nb\nc", 2, 3, "a\n"),
    ("a\nb\nc", 3, 3, "a\nb\n"),
    ("a\nb\nc", 1, 3, ""),
    ("a\nb\n", 3, 3, "a\nb\n"),    # the empty line after the last line feed counts
    ("a\nb\n", 2, 2, "a\n"),
    ("", 1, 1, ""),
    ("a\r\nb", 1, 1, "b"),         # a carriage return is part of its line
])
def test_remove_lines(text, start, end, expected):
    assert str(REMOVE_LINES(text, start, end)) == expected


@pytest.mark.parametrize("text, start, end, message", [
    ("", 1, 2, r"end_line \(2\) is out of bounds. Text has only 1 line\(s\)"),
    ("a\nb", 3, 3, r"start_line \(3\) is out of bounds. Text has only 2 line\(s\)"),
    ("a", 0, 1, "start_line must be a positive integer starting from 1, got: 0"),
    ("a", 1, -1, "end_line must be a positive integer starting from 1, got: -1"),
    ("a", 2147483648, 2147483648, "start_line must be a positive integer starting from 1, got: 2147483648"),
    ("a\nb\nc", 3, 2, r"Invalid range: start_line \(3\) cannot be greater than end_line \(2\)"),
    ("a", qel.UInt64_(2**63), 1, "Failed to convert start_line to integer"),
    ("a", 1, qel.UInt64_(2**64 - 1), "Failed to convert end_line to integer"),
])
def test_remove_lines_refusals(text, start, end, message):
    with pytest.raises(qel.PanicException, match=f"^{message}$"):
        REMOVE_LINES(text, start, end)


@pytest.mark.parametrize("text, leading, trailing", [
    ("\n  \nx\n\ny\n", "x\n\ny", "\n  \nx\n\ny"),
    ("x\n\ny\n \n\n", "x\n\ny\n \n", "x\n\ny"),
    ("  \n\t", "", ""),
    ("", "", ""),
    ("a\r\nb\r\n", "a\nb", "a\nb"),         # line ends become single line feeds
    ("\u3000\n a \n", " a ", "\u3000\n a "),  # lines keep their own white space
])
def test_blank_lines(text, leading, trailing):
    assert str(DROP_LEADING(text)) == leading
    assert str(DROP_TRAILING(text)) == trailing
