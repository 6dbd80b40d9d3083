import struct
import threading

import pytest

import qel

b = qel.as_bytes_for_real_no_shenanigans
I = qel.Int64_


def op(h):
    return qel.QelOpEmptyUID_("🧊-" + h + "-547665765756754367657671")


J, S = op("8da1bad425c05d305257"), op("b1731097652a70c115f2")


def raises(f):
    with pytest.raises(qel.PanicException) as e:
        f()
    return str(e.value)


def lenient(report_start):
    return "Failed to parse JSON in 'parse_json': \"Parse error: " + report_start


def strict(message):
    return "Failed to parse JSON in 'parse_json_simd': \"" + message + "\""


def f64(x):
    return bytes([16]) + struct.pack("<d", x)


# Texts both readers accept, and what they read.
BOTH = [
    ("1", b(I(1))),
    ("-0", b(I(0))),
    ("9223372036854775807", b(I(9223372036854775807))),
    ("-9223372036854775808", b(I(-9223372036854775808))),
    ("1.0", f64(1.0)),
    ("1e0", f64(1.0)),
    ("1E+2", f64(100.0)),
    ("1e400", f64(float("inf"))),
    ("-1e-400", f64(-0.0)),
    ("true", b(True)),
    ("null", b(None)),
    (' [ ] ', b([])),
    ('{ }', b({})),
    ('"a\\"\\\\\\/\\b\\f\\n\\r\\t\\u00e9\\ud83d\\ude00"', b('a"\\/\b\f\n\r\té😀')),
    ('{"k\\u0041": [1, {"x": null}], "v": "w"}', b({"kA": [I(1), {"x": None}], "v": "w"})),
    ('\t\r\n[1 , 2.5]\n', b([I(1), 2.5])),
    ('"' + "x" * 300 + '"', b("x" * 300)),
]


@pytest.mark.parametrize("reader", [J, S])
@pytest.mark.parametrize("text,expected", BOTH)
def test_both_readers_read_the_same_values(reader, text, expected):
    assert b(reader(text)) == expected


def test_repeated_member_names_are_kept_in_text_order():
    expected = bytes.fromhex("2418110161" "0b0100000000000000" "110161" "100000000000000440")
    assert b(J('{"a": 1 "a": 2.5,}')) == expected
    assert b(S('{"a": 1, "a": 2.5}')) == expected


# The lenient reader's departures from strict JSON.
@pytest.mark.parametrize(
    "text,expected",
    [
        ("1 x", b(I(1))),
        ("012", b(I(0))),
        ("1.", b(I(1))),
        ('{"a": 1 "b": 2}', b({"a": I(1), "b": I(2)})),
        ('{"a": 1,}', b({"a": I(1)})),
        ('"\\q"', b("q")),
        ('"a\tb"', b("a\tb")),
    ],
)
def test_lenient_reader_accepts(text, expected):
    assert b(J(text)) == expected


@pytest.mark.parametrize(
    "text,message",
    [
        ("[1,]", lenient("")),
        ('{"a": 1,,}', lenient("")),
        ("[012]", lenient("")),
        ("", lenient("")),
        ("True", lenient("")),
        ("NaN", lenient("")),
        ("undefined", lenient("")),
        ('{"a" 1}', lenient("")),
        ('"abc', lenient("")),
        ('"\\u12g4"', "Failed to unescape string: Invalid Unicode escape"),
        ('"\\u+123"', "Failed to unescape string: Invalid Unicode escape"),
        ('"\\ud800x"', "Failed to unescape string: Expected low surrogate"),
        ('"\\ud800\\ud800"', "Failed to unescape string: Invalid low surrogate"),
        ('"\\udc00"', "Failed to unescape string: Invalid Unicode character"),
        ('{"\\ud800": 1}', "Failed to unescape string: Expected low surrogate"),
        ("9223372036854775808", "called `Result::unwrap()` on an `Err` value: ParseIntError { kind: PosOverflow }"),
        ("-9223372036854775809", "called `Result::unwrap()` on an `Err` value: ParseIntError { kind: NegOverflow }"),
    ],
)
def test_lenient_reader_refuses(text, message):
    assert raises(lambda: J(text)).startswith(message)


@pytest.mark.parametrize(
    "text,message",
    [
        ("", "expected JSON value at byte 0"),
        ("   ", "expected JSON value at byte 3"),
        (".5", "expected JSON value at byte 0"),
        ("[1,", "expected JSON value at byte 3"),
        ("[1\f]", "expected comma or closing bracket in JSON array"),
        ("\f1", "expected JSON value at byte 0"),
        ("truex", "unexpected trailing input at byte 4"),
        ("nul", "expected JSON value at byte 0"),
        ("01", "JSON numbers cannot have leading zeroes"),
        ("-01", "JSON numbers cannot have leading zeroes"),
        ("-", "invalid JSON number"),
        ("-x", "invalid JSON number"),
        ("1.", "JSON fraction requires digits"),
        ("1.e3", "JSON fraction requires digits"),
        ("1e+", "JSON exponent requires digits"),
        ("9223372036854775808", "JSON integer is outside i64 range"),
        ("-9223372036854775809", "JSON integer is outside i64 range"),
        ("[1,]", "trailing comma in JSON array"),
        ("[1 2]", "expected comma or closing bracket in JSON array"),
        ("[1", "expected comma or closing bracket in JSON array"),
        ('{"a" 1}', "expected ':' at byte 5"),
        ('{"a": 1,}', "trailing comma in JSON object"),
        ('{"a": 1 "b": 2}', "expected comma or closing brace in JSON object"),
        ('{"a": 1,', "JSON object keys must be strings"),
        ("{1: 2}", "JSON object keys must be strings"),
        ('"abc', "unterminated JSON string"),
        ('"a\tb"', "unescaped control character in JSON string"),
        ('"a\\', "unterminated JSON escape"),
        ('"\\q"', "invalid JSON escape"),
        ('"\\u12"', "incomplete Unicode escape"),
        ('"\\u12g4"', "invalid Unicode escape"),
        ('"\\udc00"', "lone low surrogate"),
        ('"\\ud800"', "high surrogate without low surrogate"),
        ('"\\ud800\\u0041"', "invalid low surrogate"),
    ],
)
def test_strict_reader_refuses_with_one_positioned_message(text, message):
    assert raises(lambda: S(text)) == strict(message)


def test_strict_reader_finds_string_ends_in_long_texts():
    # Long enough for the 64-byte blocks of the hazard scan, with hazards on either side of them.
    body = ("a" * 70 + "\\n" + "b" * 63 + "\\u00e9") * 20
    text = '["' + body + '", "' + "c" * 1500 + '"]'
    expected = b([("a" * 70 + "\n" + "b" * 63 + "é") * 20, "c" * 1500])
    assert b(S(text)) == expected == b(J(text))
    assert raises(lambda: S('"' + "x" * 2000 + "\x01" + '"')) == strict("unescaped control character in JSON string")


def test_nesting_is_bounded_on_a_small_stack():
    outcome = {}

    def run():
        for name, reader in (("strict", S), ("lenient", J)):
            deep_ok = "[" * 4096 + "]" * 4096
            outcome[name + " ok"] = b(reader(deep_ok))
            nested_dicts = '{"a":' * 4096 + "1" + "}" * 4096
            outcome[name + " dicts"] = reader(nested_dicts) is not None
            outcome[name + " deep"] = raises(lambda: reader("[" * 1_000_000))
            outcome[name + " deep dict"] = raises(lambda: reader('{"a":' * 1_000_000))

    old = threading.stack_size(2 * 1024 * 1024)
    try:
        t = threading.Thread(target=run)
        t.start()
        t.join()
    finally:
        threading.stack_size(old)
    assert outcome["strict ok"] == outcome["lenient ok"]
    assert b(J("[" * 3 + "]" * 3)) == b([[[]]])
    assert outcome["strict dicts"] and outcome["lenient dicts"]
    assert outcome["strict deep"] == strict("JSON nesting too deep at byte 4096")
    assert outcome["strict deep dict"] == strict("JSON nesting too deep at byte 20480")
    assert outcome["lenient deep"] == lenient("JSON nesting too deep at byte 4096\"")
    assert outcome["lenient deep dict"] == lenient("JSON nesting too deep at byte 20480\"")
