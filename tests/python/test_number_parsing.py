import math
import struct

import pytest

import qel

b = qel.as_bytes_for_real_no_shenanigans


def op(h):
    return qel.QelOpEmptyUID_("🧊-" + h + "-547665765756754367657671")


TO_INT = op("974ef8ab012013ece9d8")
TO_FLOAT64 = op("070027bad62260ded971")
PARSE_INT = op("24340f66ebf25a61ac6d")
PARSE_FLOAT = op("dde9b4ad3bb5a5ede35a")
ADD_COMMAS = op("fe904bf4720d65ddc884")


def i64(n):
    return b"\x0b" + struct.pack("<q", n)


def f64(x):
    return b"\x10" + struct.pack("<d", x)


# Each kind reaches its own method; results keep the kinds the methods promise.
CONVERSIONS = [
    (TO_INT, "+5", i64(5)),
    (TO_INT, 2.0000000000001, i64(2)),
    (TO_INT, qel.Float32_(2.0000002), i64(2)),
    (TO_INT, qel.Int8_(5), b(qel.Int8_(5))),
    (TO_INT, qel.UInt64_(2**64 - 1), b(qel.UInt64_(2**64 - 1))),
    (TO_FLOAT64, qel.Int32_(7), f64(7.0)),
    (TO_FLOAT64, qel.Float32_(1.5), b(qel.Float32_(1.5))),
    (TO_FLOAT64, "1e400", f64(math.inf)),
    (TO_FLOAT64, ".5", f64(0.5)),
]


@pytest.mark.parametrize("operation, value, expected", CONVERSIONS)
def test_conversions(operation, value, expected):
    assert b(operation(value)) == expected


@pytest.mark.parametrize("operation, value, message", [
    (TO_INT, " 42", 'Could not parse string as int: " 42"'),
    (TO_INT, 2.5, "Could not convert Float64 to Int: 2.5. Only floats that are within 1E-10"),
    (TO_FLOAT64, " 1.5", "Could not parse string as float in 'to_float64': ParseFloatError { kind: Invalid }"),
    (TO_FLOAT64, qel.UInt64_(2**63), "TryFromIntError"),
])
def test_conversion_failures(operation, value, message):
    with pytest.raises(qel.PanicException) as e:
        operation(value)
    assert message in str(e.value)


@pytest.mark.parametrize("text, expected", [
    (" 42\n", 42),
    ("\u3000-7\t", -7),  # any Unicode white space is trimmed
    ("+0", 0),
    ("-9223372036854775808", -2**63),
])
def test_parse_int_trims_then_reads_strictly(text, expected):
    assert b(PARSE_INT(text)) == i64(expected)


@pytest.mark.parametrize("text, kind", [
    ("", "Empty"),
    (" \n ", "Empty"),
    ("+", "InvalidDigit"),
    ("12a", "InvalidDigit"),
    ("4_2", "InvalidDigit"),
    ("1.0", "InvalidDigit"),
    ("9223372036854775808", "PosOverflow"),
    ("-9223372036854775809", "NegOverflow"),
    ("99999999999999999999a", "PosOverflow"),  # the first fault from the left decides
])
def test_parse_int_refusals(text, kind):
    with pytest.raises(qel.PanicException) as e:
        PARSE_INT(text)
    assert str(e.value) == "Failed to parse string to int: ParseIntError { kind: %s }" % kind


def test_parse_float():
    assert b(PARSE_FLOAT(" 1.5\n")) == f64(1.5)
    assert b(PARSE_FLOAT("-INF ")) == f64(-math.inf)
    assert math.isnan(float(PARSE_FLOAT("nan")))
    for text, kind in (("  ", "Empty"), ("1,5", "Invalid"), ("0x10", "Invalid"), ("e5", "Invalid")):
        with pytest.raises(qel.PanicException) as e:
            PARSE_FLOAT(text)
        assert str(e.value) == "Failed to parse string to float: ParseFloatError { kind: %s }" % kind


@pytest.mark.parametrize("value, expected", [
    (1234567, "1,234,567"),
    (999, "999"),
    (1000, "1,000"),
    (-1000, "-1,000"),
    (-123456, "-123,456"),  # the sign never opens a group of its own
    (qel.Int8_(-100), "-100"),
    (1234567.25, "1,234,567.25"),
    (1234567.0, "1,234,567"),
    (1e21, "1,000,000,000,000,000,000,000"),  # never in exponent form
    (-0.5, "-0.5"),
    (math.nan, "NaN"),
    (-math.inf, "-inf"),
    ("12345", "12345"),  # text comes back unchanged
])
def test_add_commas_for_readability(value, expected):
    assert str(ADD_COMMAS(value)) == expected


def test_add_commas_refuses_integers_beyond_64_bits():
    with pytest.raises(qel.PanicException, match="TryFromIntError"):
        ADD_COMMAS(qel.UInt64_(2**63))
