import os
import subprocess
import sys

import pytest

import qel

b = qel.as_bytes_for_real_no_shenanigans


def op(h):
    return qel.QelOpEmptyUID_("🧊-" + h + "-547665765756754367657671")


T = op("dd9925b06ce1ca2e0198")
HEX = op("0628a467f9356c5960e1")
UID = op("bf6c747d4212402b16d2")

UNIX_2024_03_01_113045 = 1709292645  # 2024-03-01 11:30:45 UTC


def ticks(value):
    data = b(value)
    assert data[0] == 67 and len(data) == 9
    return int.from_bytes(data[1:], "little", signed=True)


def seconds(s, extra_ticks=0):
    return s * 100_000_000 + extra_ticks


@pytest.mark.parametrize("text, expected", [
    # the system's own form, with and without a fraction; a fraction past 10 ns is truncated
    ("2024-03-01 12:30:45 +0100", seconds(UNIX_2024_03_01_113045)),
    ("2024-03-01 12:30:45.5 +0100", seconds(UNIX_2024_03_01_113045, 50_000_000)),
    ("2024-03-01 12:30:45.123456789 +0100", seconds(UNIX_2024_03_01_113045, 12_345_678)),
    (" \t2024-03-01 12:30:45 +0100\n", seconds(UNIX_2024_03_01_113045)),
    ("1970-01-01 00:00:00 +0000", 0),
    ("1969-12-31 23:59:59 +0000", -100_000_000),
    ("2024-03-01 11:30:45 -0000", seconds(UNIX_2024_03_01_113045)),
    # RFC 3339 and RFC 2822
    ("2024-03-01T11:30:45Z", seconds(UNIX_2024_03_01_113045)),
    ("2024-03-01T12:30:45.25+01:00", seconds(UNIX_2024_03_01_113045, 25_000_000)),
    ("Fri, 01 Mar 2024 12:30:45 +0100", seconds(UNIX_2024_03_01_113045)),
    ("1 Mar 2024 06:30:45 EST", seconds(UNIX_2024_03_01_113045)),
    ("01 Mar 2024 11:30:45 GMT", seconds(UNIX_2024_03_01_113045)),
    # texts naming GMT, with an offset after it or alone (written once or twice)
    ("01 Mar 2024 12:30:45 GMT +0100", seconds(UNIX_2024_03_01_113045)),
    ("Mar 01 06:30:45 2024 GMT -0500", seconds(UNIX_2024_03_01_113045)),
    ("Mar 01 11:30:45 2024 GMT", seconds(UNIX_2024_03_01_113045)),
    ("Mar 01 11:30:45 2024 GMT GMT", seconds(UNIX_2024_03_01_113045)),
    ("2024-02-29 00:00:00 +0000", seconds(1709164800)),
])
def test_accepted_time_texts(text, expected):
    assert ticks(T(text)) == expected


REFUSED = [
    "2024-03-01",
    "12:30:45",
    "",
    "01 Mar 2024 12:30:45 +0100 GMT",   # the offset before the zone name is not rewritten
    "2024-02-30 00:00:00 +0000",
    "2023-02-29 00:00:00 +0000",
    "2024-03-01 24:00:00 +0000",
    "2024-03-01 12:30:45 +0100 trailing",
    "2024-03-01 12:30:45. +0100",
    "99999-01-01 00:00:00 +0000",       # beyond a signed 64-bit tick count
    "-9999-01-01 00:00:00 +0000",
    " 2024-03-01",
    "\t2024-03-01\n",
]


def in_child(code, data):
    """Runs code in a fresh process where unknown error type names are generated (no parent
    process names "InvalidTimeFormat"); it reads `data` from stdin as a Python literal."""
    out = subprocess.run([sys.executable, "-c", code], input=repr(data), capture_output=True, text=True,
                         env={**os.environ, "PYTHONPATH": ":".join(sys.path), "QEL_UNKNOWN_ENTITY_TYPE": "generate"})
    assert out.returncode == 0, out.stderr
    return out.stdout.splitlines()


def test_refused_time_texts_give_an_error_value():
    code = (
        "import qel, sys\n"
        "T = qel.QelOpEmptyUID_('🧊-dd9925b06ce1ca2e0198-547665765756754367657671')\n"
        "for text in eval(sys.stdin.read()):\n"
        "    r = T(text)\n"
        "    print(repr((type(r).__name__, 'InvalidTimeFormat' in repr(r), str(r.what))))\n"
    )
    lines = in_child(code, REFUSED)
    assert len(lines) == len(REFUSED)
    for line, text in zip(lines, REFUSED):
        what = f"Failed to parse time from string '{text}': Unable to parse datetime: '{text.strip()}'"
        assert eval(line) == ("ErrorWithoutUID_", True, what)


def test_time_constructors_report_the_reader_message():
    code = (
        "import qel, sys\n"
        "try:\n"
        "    qel.Time_(eval(sys.stdin.read()))\n"
        "except Exception as e:\n"
        "    print(type(e).__name__, \"Unable to parse datetime: 'nope'\" in str(e))\n"
    )
    assert in_child(code, "nope") == ["ValueError True"]


def test_time_constructors_read_text():
    assert b(T("2024-03-01 12:30:45 +0100")) == bytes.fromhex("4300c53dac42435f02")
    assert b(qel.Time_("Mar 01 12:30:45 2024 GMT")) == bytes.fromhex("4300d5e97d96435f02")
    assert b(qel.Time("2017-01-01 08:00:00 +0800")) == b(qel.Time_("2017-01-01T00:00:00Z"))


@pytest.mark.parametrize("text, expected", [
    ("00FF", bytes([0, 255])),
    ("00ff", bytes([0, 255])),
    ("", b""),
    ("0123456789abcdefABCDEF", bytes.fromhex("0123456789abcdefabcdef")),
])
def test_hex_to_bytes(text, expected):
    assert b(HEX(text)) == bytes([20, len(expected)]) + expected


def test_hex_to_bytes_long_text_takes_a_wider_form():
    out = b(HEX("ab" * 300))
    assert out != b(HEX("ab" * 200)) and out.endswith(bytes([0xAB]) * 300) and len(out) < 310


@pytest.mark.parametrize("text, fault", [
    ("abc", "Odd number of digits"),
    ("0g", "Invalid character 'g' at position 1"),
    ("g0", "Invalid character 'g' at position 0"),
    ("00 1", "Invalid character ' ' at position 2"),
])
def test_hex_to_bytes_refuses(text, fault):
    with pytest.raises(qel.PanicException) as e:
        HEX(text)
    assert str(e.value) == "input to 'hex_to_bytes' must be a valid hex string: " + fault


def test_platonic_uid_to_bytes():
    assert b(UID("🍃-0102030405060708090a")) == bytes([20, 10]) + bytes(range(1, 11))
    assert b(UID("🍃-0102030405060708090A")) == bytes([20, 10]) + bytes(range(1, 11))
    assert b(UID("🍃-+f02030405060708090a"))[2] == 15


@pytest.mark.parametrize("text, message", [
    ("🍃-0102030405060708090", "The input string must have exactly 25 characters. Input was: 🍃-0102030405060708090"),
    ("🍃-0102030405060708090ab", "The input string must have exactly 25 characters. Input was: 🍃-0102030405060708090ab"),
    ("xx", "The input string must have exactly 25 characters. Input was: xx"),
    ("🧊-0102030405060708090a", "The input string must start with '🍃-'. Input was: 🧊-0102030405060708090a"),
    ("🍃-01020304050607080g0a", "ErrorType: Could not convert hex characters to byte: invalid digit found in string"),
    ("🍃-01020304050607080é0", "ErrorType: Could not convert hex characters to byte: invalid digit found in string"),
])
def test_platonic_uid_to_bytes_refuses(text, message):
    with pytest.raises(qel.PanicException) as e:
        UID(text)
    assert str(e.value) == message


def test_nuv_time_literals_read_through_to_time():
    parse_nuv = op("af4175945f495e1d8a96")
    assert b(parse_nuv("Time('2024-03-01 12:30:45 +0100')")) == bytes.fromhex("4300c53dac42435f02")
