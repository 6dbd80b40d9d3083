import struct
import threading

import pytest

import qel

b = qel.as_bytes_for_real_no_shenanigans


def op(h):
    return qel.QelOpEmptyUID_("🧊-" + h + "-547665765756754367657671")


P = op("af4175945f495e1d8a96")


def failure(text, *args):
    with pytest.raises(qel.PanicException) as e:
        P(text, *args)
    return str(e.value)


def F(message):
    return "Failed to parse Nuv in 'parse_nuv': \"" + message + "\""


def i32(n):
    return bytes([10]) + struct.pack("<i", n)


def i64(n):
    return bytes([11]) + struct.pack("<q", n)


def i128(n):
    return bytes([12]) + n.to_bytes(16, "little", signed=True)


def f64(x):
    return bytes([16]) + struct.pack("<d", x)


def f64_bits(bits):
    return bytes([16]) + struct.pack("<Q", bits)


BOOL_TRUE, BOOL_FALSE, NIL = bytes([8, 1]), bytes([8, 0]), bytes([7, 0])


# Each row: the text and the stored form of the value it reads as.
VALUES = [
    # Integers take the narrowest of Int32, Int64 and Int128 by value; radix literals are magnitudes.
    ("2147483647", i32(2**31 - 1)),
    ("-2147483648", i32(-2**31)),
    ("2147483648", i64(2**31)),
    ("9223372036854775808", i128(2**63)),
    ("-170141183460469231731687303715884105728", i128(-2**127)),
    ("1_000_000", i32(1000000)),
    ("0b1010", i32(10)),
    ("0o17", i32(15)),
    ("0X_ff", i32(255)),
    ("0xFFFFFFFF", i64(0xFFFFFFFF)),
    ("-0x80000000", i32(-2**31)),
    ("-0x8" + "0" * 31, i128(-2**127)),
    ("00", i32(0)),
    ("0_0", i32(0)),
    ("-0", i32(0)),
    ("0x007", i32(7)),
    # Floats: a point or an exponent, correctly rounded; out of range saturates.
    ("1.5", f64(1.5)),
    (".5", f64(0.5)),
    ("-.5", f64(-0.5)),
    ("1.", f64(1.0)),
    ("1E+3", f64(1000.0)),
    ("2.5e-3", f64(2.5e-3)),
    ("1e1_0", f64(1e10)),
    ("01.5", f64(1.5)),
    ("007e1", f64(70.0)),
    ("1e400", f64(float("inf"))),
    ("-1e400", f64(float("-inf"))),
    ("1e-400", f64(0.0)),
    ("float('inf')", f64(float("inf"))),
    ('float("-inf")', f64(float("-inf"))),
    ("float('nan')", f64_bits(0x7FF8000000000000)),
    # Small literals.
    ("nil", NIL),
    ("None", NIL),
    ("True", BOOL_TRUE),
    ("False", BOOL_FALSE),
    ("...", bytes([47, 2])),
    ("Bool", bytes([47, 0, 8])),
    ("Decimal", bytes([47, 0, 92])),
    ("Function", bytes([47, 1, 71, 7])),
    ("Int", b(qel.Int)),
    ("String", b(qel.String)),
    ("Float #c\n", b(qel.Float)),
    # Constructor literals.
    ("Decimal( ' 1.50 ' )", bytes([92, 2, 10, 150, 0, 0, 0])),
    ("Date('2024-02-29')", b(qel.Date_("2024-02-29"))),
    ('CivilTime("12:30")', bytes([80, 12, 30, 0])),
    # Containers.
    ("()", b([])),
    ("(1)", i32(1)),
    ("(1,)", b([1])),
    ("(1, 2,)", b([1, 2])),
    ("(*[1, 2],)", b([1, 2])),
    ("(0, *[1, 2])", b([0, 1, 2])),
    ("[1, 2,]", b([1, 2])),
    ("[*(1, 2), 3, *[]]", b([1, 2, 3])),
    ("[ # a\n 1 # b\n , # c\n ]", b([1])),
    ("{}", b({})),
    ("{1: 'a', 1: 'b'}", b({1: "b"})),
    ("{1: 'a', 1.0: 'b', True: 'c'}", b({1: "c"})),
    ("{'a': 1, **{'b': 2, 'a': 3}}", b({"a": 3, "b": 2})),
    ("{**{'x': 1}, 'x': 2, 'y': 3}", b({"x": 2, "y": 3})),
    ("{None: 1, None: 2}", b({None: 2})),
    ("{1}", bytes([96, 5]) + i32(1)),
    ("{1, 1, 2}", bytes([96, 10]) + i32(1) + i32(2)),
    ("{*[1, 1], 2}", bytes([96, 10]) + i32(1) + i32(2)),
    ("{*{1}, 2,}", bytes([96, 10]) + i32(1) + i32(2)),
    ("{None, nil, None}", bytes([96, 4, 7, 0, 7, 0])),
    ("set()", bytes([96, 0])),
    ("Set( # c\n )", bytes([96, 0])),
    # Operators: precedence, associativity, and the parser's own integer arithmetic.
    ("(1 + 2) * 3", i32(9)),
    ("2 ** 3 ** 2", i32(512)),
    ("-2 ** 2", i32(-4)),
    ("2 ** -1", f64(0.5)),
    ("1 -2", i32(-1)),
    ("+ +1", i32(1)),
    ("7 // -2", i32(-4)),
    ("-7 // 2", i32(-4)),
    ("7 % -2", i32(-1)),
    ("-7 % 2", i32(1)),
    ("7.0 // 2", f64(3.0)),
    ("7 % 2.5", f64(2.0)),
    ("5 / 0", f64(float("inf"))),
    ("-(0.0)", f64(-0.0)),
    ("-True", i32(-1)),
    ("2147483647 + 1", i64(2**31)),
    # A literal plus a literal is the sum `add` gives, not a symbolic sum (that needs `this`).
    ("[1] + [2]", b([1, 2])),
    ("'a' + 'b' * 2", b("abb")),
    ("Decimal('1.5') * 2 - 1", b(qel.Decimal_("2.0"))),
    # Comparisons chain through the middle operand; Bools compare as 0 and 1.
    ("1 < 2 < 3", BOOL_TRUE),
    ("3 > 2 > 2", BOOL_FALSE),
    ("1 == True", BOOL_TRUE),
    ("True > False", BOOL_TRUE),
    ("1 != 2", BOOL_TRUE),
    ("2 >= 2 <= 3", BOOL_TRUE),
    ("'a' < 'b'", BOOL_TRUE),
    ("[1, 'x'] == [1, 'x']", BOOL_TRUE),
    # Logic and conditionals choose among operands that are all read.
    ("[] or 5", i32(5)),
    ("0 and 1 / 0", i32(0)),
    ("not []", BOOL_TRUE),
    ("not not 0.0", BOOL_FALSE),
    ("float('nan') and 1", i32(1)),
    ("5 if [] else 6", i32(6)),
    ("1 if 2 else 3 if 4 else 5", i32(1)),
    ("'' or b'' or {} or set() or 'x'", b("x")),
    # Type algebra.
    ("Int | String", b(op("3dba5fe8e50c2e1b0988")(qel.Int, qel.String))),
    ("(Int & String) & Float", b(op("d96be44cfed7bf96cf3d")(op("d96be44cfed7bf96cf3d")(qel.Int, qel.String), qel.Float))),
    ("~Int", b(op("5e5264a78c4be47c38b2")(qel.Int))),
]


@pytest.mark.parametrize("text,expected", VALUES)
def test_values_read_from_text(text, expected):
    assert b(P(text)) == expected


# Strings and byte strings: what each literal holds.
TEXTS = [
    ("''", ""),
    ("'' ", ""),
    ("'a\"b'", 'a"b'),
    ("'ab' # c\n \"cd\"", "abcd"),
    ("'''a\nb'''", "a\nb"),
    ("'a\\\nb'", "ab"),
    ("'a\\\r\nb'", "ab"),
    (r"'\x41\101\777\8\q'", "AA\u01ff\\8\\q"),
    (r"'\xe9'", "é"),
    (r"'\U0001F600\u00e9\t\v\a'", "😀é\t\v\a"),
    (r"'\é'", "\\é"),
    ("u'x'", "x"),
    ('U"x"', "x"),
    ("r'a\\'b'", "a\\'b"),
    ("r'\\\\'", "\\\\"),
    ("r'a\\\nb'", "a\\\nb"),
    ("R'''a\nb'''", "a\nb"),
]


@pytest.mark.parametrize("text,expected", TEXTS)
def test_strings_read_from_text(text, expected):
    assert str(P(text)) == expected


def test_triple_quotes_close_at_the_first_three():
    # The fourth quote opens a new literal, which joins the first.
    assert str(P("'''a'''' b'")) == "a b"


BYTES = [
    (r"b'\xff' br'\d'", b"\xff\\d"),
    (r"b'\777\u1234\q'", b"\xff\\u1234\\q"),
    ("b'a' # c\n B\"b\" Rb'c'", b"abc"),
    ("b''", b""),
]


@pytest.mark.parametrize("text,expected", BYTES)
def test_bytes_read_from_text(text, expected):
    assert bytes(P(text)) == expected


def test_long_literals_take_the_long_forms():
    assert b(P("'" + "x" * 300 + "'"))[0] == 18
    assert b(P("b'" + "x" * 300 + "'"))[0] == 22  # byte strings are short or long, never medium
    assert b(P("[" + ", ".join(["'abc'"] * 100) + "]"))[0] == 41


def test_hash_raw_strings_only_with_the_flag():
    assert failure('r#"a"#') == F("unsupported Nuv namespace name: r")
    assert str(P('r#"a"#', True)) == "a"
    assert str(P('r##"x"#y"##', True)) == 'x"#y'
    assert str(P('r#"a\n\\"#', True)) == 'a\n\\'
    assert failure('r#a"#', True) == F("invalid Nuv hash raw string at byte 0")
    assert failure('r#"a', True) == F("unterminated Nuv hash raw string")


def test_symbolic_sums_with_this():
    this_plus_one = P("this + 1")
    assert type(this_plus_one).__name__ == "SymbolicExpression_"
    assert b(P("{'a': this + 1}")) == b({"a": this_plus_one})
    assert b(P("[1] + this"))[0] == 62
    assert b(P("this - [1] if 0 else 2")) == b(P("this - 2"))


# Each row: the text and the failure it is refused with.
FAILURES = [
    ("", "unsupported Nuv value at byte 0"),
    ("\n", "unsupported Nuv value at byte 1"),
    ("  ", "unexpected indentation before Nuv expression"),
    ("  # c", "unexpected indentation before Nuv expression"),
    ("\n  42", "unexpected indentation before Nuv expression"),
    ("  \x00", "Nuv source cannot contain null bytes"),
    ("1 2", "unexpected trailing Nuv input at byte 2"),
    ("?", "unsupported Nuv value at byte 0"),
    ("[1, é]", "unsupported Nuv value at byte 4"),
    ("nil_x", "unsupported Nuv namespace name: nil_x"),
    ("true", "unsupported Nuv namespace name: true"),
    ("Integer", "unsupported Nuv namespace name: Integer"),
    ("007", "leading zeros in decimal Nuv integers are not permitted"),
    ("0_1", "leading zeros in decimal Nuv integers are not permitted"),
    ("1__0", "Nuv numeric underscores must occur between digits"),
    ("1_", "Nuv numeric underscores must occur between digits"),
    ("0x_", "Nuv numeric component requires a digit"),
    ("1e+", "Nuv numeric component requires a digit"),
    (".", "Nuv fraction requires digits"),
    ("-.x", "Nuv fraction requires digits"),
    ("170141183460469231731687303715884105728", "Nuv integer is outside i128 range"),
    ("-170141183460469231731687303715884105729", "Nuv integer is outside i128 range"),
    ("0x8" + "0" * 31, "Nuv integer is outside i128 range"),
    ("0x1" + "0" * 32, "Nuv integer is outside u128 range"),
    ("float('inf\")", "invalid Nuv special float"),
    ("float( 'inf')", "invalid Nuv special float"),
    ("Date('2024-2')", "invalid Nuv Date value: Invalid date format"),
    ("CivilTime('25:00')", "invalid Nuv CivilTime value: Invalid time values"),
    ("Decimal('1.2.3')", "invalid Nuv Decimal value: Invalid decimal format: multiple decimal points"),
    ("Decimal(1)", "expected quoted Nuv constructor argument"),
    ("Decimal('1',)", "expected closing Nuv constructor parenthesis"),
    # Strings and bytes.
    ("'a", "unterminated Nuv string"),
    ("'a\nb'", "short Nuv literal cannot contain a physical newline"),
    ("'a\\", "unterminated Nuv escape"),
    (r"'\uD83D\uDE00'", "invalid Nuv Unicode escape"),
    (r"'\U00110000'", "invalid Nuv Unicode escape"),
    (r"'\u12' ", "invalid Nuv hexadecimal escape"),
    (r"'\u12", "incomplete Nuv hexadecimal escape"),
    (r"'\N{DASH}'", r"named Unicode escapes are unsupported; use literal UTF-8, \\uXXXX, or \\UXXXXXXXX"),
    ("r'a\\'", "unterminated raw Nuv string"),
    ("r'a\\", "unterminated raw Nuv escape"),
    ("r'a\nb'", "short raw Nuv literal cannot contain an unescaped physical newline"),
    ("r'a\\\r\nb'", "short raw Nuv literal cannot contain an unescaped physical newline"),
    ("br'é'", "raw Nuv bytes must contain only ASCII"),
    ("b'é'", "Nuv bytes literal contains a non-ASCII character"),
    ("b'\\é'", "Nuv bytes escape contains a non-ASCII character"),
    ("b'a", "unterminated Nuv bytes literal"),
    ("b'a\\", "unterminated Nuv bytes escape"),
    # Containers.
    ("(1 2)", "expected comma or closing parenthesis in Nuv grouping"),
    ("(1, 2 3)", "expected comma or closing parenthesis in Nuv tuple"),
    ("(*[1, 2])", "expected comma after unpacking in Nuv tuple"),
    ("(*{1},)", "Nuv tuple unpacking expects an array or tuple"),
    ("[1 2]", "expected comma or closing delimiter in Nuv sequence"),
    ("[*{1}]", "Nuv sequence unpacking expects an array or tuple"),
    ("[,]", "unsupported Nuv value at byte 1"),
    ("{**[1]}", "Nuv dictionary unpacking expects a dictionary"),
    ("{*1}", "Nuv set unpacking expects an array, tuple, or set"),
    ("{1: 2, 3}", "expected colon in Nuv dictionary"),
    ("{1: 2 3}", "expected comma or closing brace in Nuv dictionary"),
    ("{1, 2: 3}", "expected comma or closing brace in Nuv set"),
    ("set ()", "expected opening parenthesis after Nuv set"),
    ("set(1)", "expected closing parenthesis after Nuv set"),
    ("Set", "expected opening parenthesis after Nuv set"),
    # The expression ladder.
    ("1 if 2", "Nuv conditional expression requires else"),
    ("5 | Int", "Nuv `|` operands must be types"),
    ("Int & 5", "Nuv `&` operands must be types"),
    ("~5", "Nuv `~` operand must be a type"),
    ("not ...", "Nuv truthiness is unsupported for Ellipsis([47, 2])"),
    ("this", "expected operator after this"),
    ("this * 2", "expected plus or minus after this"),
    ("1 = 2", "unexpected trailing Nuv input at byte 2"),
]


@pytest.mark.parametrize("text,message", FAILURES)
def test_text_refused_with_its_message(text, message):
    assert failure(text) == F(message)


def test_panics_of_the_operations_called_leave_unframed():
    assert failure("5 // 0") == "attempt to divide by zero"
    assert failure("5 % 0") == "attempt to calculate the remainder with a divisor of zero"
    assert failure("(-170141183460469231731687303715884105728) // -1") == "attempt to divide with overflow"
    assert failure("-'a'") == "unary_minus_operator not implemented for type: StringShort('a')"


def test_forms_still_to_come_are_refused_in_their_place():
    for text in ["first", "F.x", "ET.Person(name=1)", "Error.Person(1)", "QelOp('x')", "Z.x", "Function[Int: first]"]:
        assert failure(text) == F("not yet implemented")


def read_on_thread(text):
    """The outcome of reading the text on a fresh thread with the default stack."""
    out = {}

    def run():
        try:
            out["value"] = P(text)
        except qel.PanicException as e:
            out["failure"] = str(e)

    t = threading.Thread(target=run)
    t.start()
    t.join()
    return out


def test_nesting_reads_to_its_bound_and_fails_past_it():
    assert "value" in read_on_thread("[" * 4096 + "]" * 4096)  # 4,096 values deep
    assert "value" in read_on_thread("{'a': " * 4095 + "1" + "}" * 4095)
    assert read_on_thread("[" * 4097 + "]" * 4097)["failure"] == F("Nuv nesting too deep at byte 4096")
    for hostile in ["[" * 100000, "-" * 100000 + "1", "(" * 100000, "not " * 100000, "2 ** " * 100000 + "2",
                    "1 if 1 else " * 100000 + "1"]:
        assert "Nuv nesting too deep at byte " in read_on_thread(hostile)["failure"]


def test_a_small_thread_stack_ends_the_reading_cleanly():
    # The count alone would let 4,096 levels overrun a 256 KiB stack; the reader watches the
    # thread's own stack as well.
    previous = threading.stack_size(256 * 1024)
    try:
        outcome = read_on_thread("[" * 4096 + "]" * 4096)
    finally:
        threading.stack_size(previous)
    assert outcome["failure"].startswith(F("Nuv nesting too deep at byte ")[:-1])


def test_operands_nested_in_operators_are_read_once():
    # Each level is first read as an atom, then again through the ladder when an operator
    # follows: without keeping the atom, 40 levels meant 2**40 readings.
    assert b(P("(" * 40 + "1" + " + 1)" * 40)) == i32(41)
    assert failure("[" * 40 + "1 2" + "]" * 40) == F("expected comma or closing delimiter in Nuv sequence")


def test_wide_literals_resolve_duplicates_by_semantic_equality():
    keys = ", ".join(f"'k{i}': {i}" for i in range(20000)) + ", 'k7': -1, 7: 'int', 7.0: 'float'"
    d = P("{" + keys + "}")
    assert len(d) == 20001
    assert d["k7"] == -1 and d[7] == "float"
    assert len(P("{" + ", ".join(str(i % 5000) for i in range(20000)) + "}")) == 5000


def test_printed_strings_and_bytes_read_back():
    # Python's own literals use the escapes the notation shares (\x, \u, \U, \n, \\, \', ...):
    # random texts of every length cross the reader's 16-byte blocks at every offset.
    import random

    rng = random.Random(7)
    alphabet = "ab'\"\\\n\t\x00\x7f é😀\u2028#"
    for n in range(200):
        s = "".join(rng.choice(alphabet) for _ in range(n))
        assert str(P(repr(s))) == s
        raw = bytes(rng.randrange(256) for _ in range(n))
        assert bytes(P(repr(raw))) == raw
