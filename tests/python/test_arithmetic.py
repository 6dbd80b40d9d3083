import math
import struct

import pytest

import qel

b = qel.as_bytes_for_real_no_shenanigans


def op(h):
    return qel.QelOpEmptyUID_("🧊-" + h + "-547665765756754367657671")


ADD = op("4baec5234e1bf0a80f13")
SUBTRACT = op("0721fd0e9783257ecab0")
MULTIPLY = op("c6a8098df10a0d904aa6")
DIVIDE_BY = op("01929795c4498009b6d9")
FLOOR_DIV = op("f98cf272d1134bc4753b")
MODULO = op("f57a5c40c2c75c0f3d66")
POWER = op("42c34b80ed3b5c74adb6")


def i64(n):
    return "0b" + struct.pack("<q", n).hex()


def i32(n):
    return "0a" + struct.pack("<i", n).hex()


def f64(x):
    return "10" + struct.pack("<d", x).hex()


def cx(re, im):
    return "63" + struct.pack("<dd", re, im).hex()


T, F = qel.Bool_(True), qel.Bool_(False)

# Each row: operation, left, right, the stored form of the result (kind and bytes).
RESULTS = [
    # Ints narrow to 64 bits and wrap; the result is always an Int64.
    (ADD, qel.Int64_(2**63 - 1), qel.Int8_(1), i64(-2**63)),
    (ADD, qel.UInt64_(2**63 - 1), qel.Int8_(0), i64(2**63 - 1)),
    (ADD, qel.Int8_(100), qel.Int8_(100), i64(200)),
    (MULTIPLY, qel.UInt8_(200), qel.UInt8_(2), i64(400)),
    (SUBTRACT, qel.Int128_(-2**63), qel.Int8_(1), i64(2**63 - 1)),
    # Two Bools give an Int32 from the table; a Bool with an Int counts 0 or 1.
    (ADD, T, T, i32(2)),
    (SUBTRACT, F, T, i32(-1)),
    (MULTIPLY, T, F, i32(0)),
    (ADD, T, qel.Int32_(5), i64(6)),
    (SUBTRACT, 2.5, T, f64(1.5)),
    # Int with Float64 computes in doubles.
    (ADD, qel.Int8_(1), 0.5, f64(1.5)),
    # A real with a complex number: only the real parts combine for + and -.
    (ADD, 1 + 2j, 3.0, cx(4.0, 2.0)),
    (SUBTRACT, 3.0, 1 + 2j, cx(2.0, -2.0)),
    (SUBTRACT, qel.Int8_(3), -0.0 + 2j, cx(3.0, -2.0)),
    (MULTIPLY, 1 + 2j, 3 + 4j, cx(-5.0, 10.0)),
    # Division: two Ints give a double; two Bools an Int32.
    (DIVIDE_BY, qel.Int8_(7), qel.Int8_(2), f64(3.5)),
    (DIVIDE_BY, qel.Int8_(1), qel.Int8_(0), f64(math.inf)),
    (DIVIDE_BY, qel.Int8_(-1), qel.Int8_(0), f64(-math.inf)),
    (DIVIDE_BY, qel.Int8_(1), F, f64(math.inf)),
    (DIVIDE_BY, T, T, i32(1)),
    (DIVIDE_BY, F, T, i32(0)),
    (DIVIDE_BY, 1 + 2j, 3 + 4j, cx(0.44, 0.08)),
    # Floor division truncates for Ints and floors for doubles.
    (FLOOR_DIV, qel.Int8_(-7), qel.Int8_(2), i64(-3)),
    (FLOOR_DIV, -7.0, 2.0, f64(-4.0)),
    (FLOOR_DIV, qel.Int8_(-7), 2.0, f64(-4.0)),
    (FLOOR_DIV, T, T, i32(1)),
    # The Int remainder has the dividend's sign, the float one the divisor's.
    (MODULO, qel.Int8_(-7), qel.Int8_(3), i64(-1)),
    (MODULO, qel.Int8_(7), qel.Int8_(-3), i64(1)),
    (MODULO, -7.0, 3.0, f64(2.0)),
    (MODULO, qel.Int8_(7), -3.0, f64(-2.0)),
    (MODULO, F, T, i32(0)),
    # Integer powers wrap and use the low 32 bits of the exponent.
    (POWER, qel.Int8_(2), qel.Int8_(10), i64(1024)),
    (POWER, qel.Int8_(2), qel.Int8_(64), i64(0)),
    (POWER, qel.Int8_(10), qel.Int8_(19), i64(-8446744073709551616)),
    (POWER, qel.Int8_(0), qel.Int8_(0), i64(1)),
    (POWER, qel.Int8_(2), qel.Int8_(-1), f64(0.5)),
    (POWER, qel.Int8_(0), qel.Int8_(-1), f64(math.inf)),
    (POWER, qel.Int8_(2), qel.Int64_(2**32 + 1), i64(2)),
    (POWER, 2.0, qel.UInt32_(4294967295), f64(0.5)),
    (POWER, 2.0, 0.5, f64(1.4142135623730951)),
    (POWER, qel.Int8_(5), T, "0905"),
    (POWER, qel.Int8_(5), F, i32(1)),
    (POWER, F, F, i32(1)),
    (POWER, F, T, i32(0)),
    (POWER, T, qel.Int8_(3), i64(1)),
    (POWER, 1j, qel.Int8_(2), cx(-1.0, 1.2246467991473532e-16)),
    (POWER, 0j, 0j, cx(1.0, 0.0)),
    (POWER, 0j, 2 + 0j, cx(0.0, 0.0)),
]


@pytest.mark.parametrize("operation, left, right, expected", RESULTS)
def test_results_keep_their_kind(operation, left, right, expected):
    assert b(operation(left, right)).hex() == expected


def test_nan_results():
    assert math.isnan(float(DIVIDE_BY(qel.Int8_(0), qel.Int8_(0))))
    for z in (DIVIDE_BY(1 + 2j, 0j), POWER(0j, -1 + 0j), POWER(0j, 1 + 1j)):
        assert all(math.isnan(x) for x in struct.unpack("<dd", b(z)[1:]))
    # The full product with x + 0i: infinity times 0 is NaN.
    assert math.isnan(struct.unpack("<dd", b(MULTIPLY(math.inf, 1 + 0j))[1:])[1])


DIVIDE_BY_ZERO = "^Attempt to divide by zero$"
MODULO_BY_ZERO = ("^Modulo by 0 is not allowed. The argument to `modulo` QelOp must be a non-zero integer. "
                  "Got: 0$")

FAILURES = [
    (ADD, qel.UInt64_(2**63), qel.Int8_(0), "TryFromIntError"),
    (POWER, qel.Int8_(2), qel.Int128_(2**64), "TryFromIntError"),
    (DIVIDE_BY, T, F, "^Attempt to divide by zero in divide_by$"),
    (FLOOR_DIV, qel.Int8_(5), qel.Int8_(0), "^Attempt to divide by zero in floor_div$"),
    (FLOOR_DIV, 5.0, 0.0, "^Attempt to divide by zero in floor_div$"),
    (FLOOR_DIV, 5.0, -0.0, "^Attempt to divide by zero in floor_div$"),
    (FLOOR_DIV, 5.0, F, "^Attempt to divide by zero in floor_div$"),
    (FLOOR_DIV, T, F, "^Attempt to divide by zero in floor_div$"),
    (FLOOR_DIV, qel.Int64_(-2**63), qel.Int8_(-1), "overflow"),
    (MODULO, qel.Int64_(-2**63), qel.Int8_(-1), "overflow"),
    (MODULO, qel.Int8_(5), qel.Int8_(0), MODULO_BY_ZERO),
    (MODULO, qel.Int8_(5), F, MODULO_BY_ZERO),
    (MODULO, 5.0, qel.Int8_(0), DIVIDE_BY_ZERO),
    (MODULO, 5.0, F, DIVIDE_BY_ZERO),
    (MODULO, T, F, "^Cannot use the 'modulo' QelOp for two values of type Bool: .* and .*\\. Would amount to "
                   "integer modulo by zero\\.$"),
    (MODULO, 1j, 1j, "^Cannot use the 'modulo' QelOp for two values of different types: "),
    (ADD, qel.Float32_(1.0), 1.0, "^'add' Qel Function is not implemented for the given types: "),
    (SUBTRACT, T, 1j, "^'subtract' Qel Function is not implemented for the given types: "),
    (MULTIPLY, qel.Decimal_("1.5"), 2.0, "^'multiply' Qel Function is not implemented for the given types: "),
    (DIVIDE_BY, qel.Decimal_("1.5"), 2.0, "^'divide_by' Qel Function is not implemented for the given types: "),
    (FLOOR_DIV, 1j, 1j, "^'floor_divide' Qel Function is not implemented for the given types: "),
    (POWER, qel.Float32_(2.0), 1, "^'power' Qel Function is not implemented for the given types: "),
]


@pytest.mark.parametrize("operation, left, right, message", FAILURES)
def test_failures_panic(operation, left, right, message):
    with pytest.raises(qel.PanicException, match=message):
        operation(left, right)


def test_integer_operators_use_the_operations_with_operands_in_written_order():
    assert b(qel.UInt8_(1) + qel.Int64_(2**63 - 1)) == bytes.fromhex("0b0000000000000080")
    with pytest.raises(qel.PanicException):
        qel.UInt8_(0) + qel.UInt64_(2**63)
    assert float(qel.UInt8_(7) / 2) == 3.5
    assert float(qel.UInt8_(1) / 0) == math.inf
    assert int(-7 // qel.UInt8_(2)) == -3
    assert float(-7.0 // qel.UInt8_(2)) == -4.0
    with pytest.raises(qel.PanicException, match="^Attempt to divide by zero in floor_div$"):
        qel.UInt8_(5) // 0
    assert int(-7 % qel.UInt8_(3)) == -1
    assert int(qel.UInt8_(2) ** 64) == 0
    assert int(qel.UInt8_(10) ** 19) == -8446744073709551616
    assert float(2.0 ** qel.UInt32_(4294967295)) == 0.5
    assert int(5 - qel.UInt8_(3)) == 2 and int(qel.UInt8_(3) - 5) == -2
    assert int(pow(qel.UInt8_(2), 3)) == 8
    x = y = qel.UInt8_(1)
    x += 2
    assert int(x) == 3 and b(y) == bytes.fromhex("4f01")
    with pytest.raises(qel.PanicException, match="^'add' Qel Function is not implemented for the given types: "):
        qel.UInt8_(1) + qel.Float32_(1.0)
    # Only the decimal's own operators take integers: with the integer's class on the left, the
    # general operation refuses the decimal.
    with pytest.raises(qel.PanicException, match="^'add' Qel Function is not implemented"):
        qel.UInt8_(3) + qel.Decimal_("1.5")
    assert str(qel.Decimal_("1.50") + qel.UInt8_(2)) == str(qel.Decimal_("3.50"))
    with pytest.raises(ValueError):
        qel.UInt32_(3) + object()


def test_bool_operators_count_the_bool_as_a_32_bit_integer():
    assert b(qel.Bool_(True) + 1) == bytes.fromhex(i64(2))
    # The Bool_ object enters as an Int32, a Python bool on the other side stays a Bool.
    assert b(qel.Bool_(True) + True) == bytes.fromhex(i64(2))
    assert b(qel.Bool_(True) / False) == bytes.fromhex(f64(math.inf))
    assert float(2.5 - qel.Bool_(True)) == 1.5
    assert b(qel.Bool_(True) * (1 + 2j)) == bytes.fromhex(cx(1.0, 2.0))


def test_texts_and_byte_strings_concatenate_and_repeat():
    assert bytes(qel.BytesMedium_(b"ab") * 3) == b"ababab"
    assert bytes(3 * qel.BytesLong_(b"xy")) == b"xyxyxy"
    assert bytes(qel.BytesMedium_(b"ab") * -1) == b"" and bytes(qel.BytesMedium_(b"ab") * 0) == b""
    # Joined byte strings are short under 256 bytes and long above, never medium.
    joined = b(qel.BytesMedium_(b"\x01" * 300) + qel.BytesMedium_(b"\x02"))
    assert joined[0] == 22 and joined.endswith(b"\x01" * 300 + b"\x02")
    assert b(qel.BytesMedium_(b"ab") + b"cd")[0] == 20
    assert b(MULTIPLY(b"a", 300))[0] == 22
    assert str(MULTIPLY("ab", 3)) == "ababab" and str(MULTIPLY(qel.Int8_(2), "é")) == "éé"
    assert str(ADD("ab", "cd")) == "abcd"
    with pytest.raises(qel.PanicException, match="^'add' Qel Function is not implemented for the given types: "):
        ADD("ab", b"cd")
    with pytest.raises(qel.PanicException, match="TryFromIntError"):
        MULTIPLY(b"a", qel.UInt64_(2**63))


def test_lazy_operands_are_evaluated_first():
    to_int = op("974ef8ab012013ece9d8")
    assert b(ADD(2.0 | to_int, qel.Int8_(3))).hex() == i64(5)
    assert b(SUBTRACT(qel.Int8_(3), 2.0 | to_int)).hex() == i64(1)
    assert b(qel.UInt8_(3) * (2.0 | to_int)).hex() == i64(6)


def test_a_symbolic_operand_builds_the_node_instead_of_computing():
    x = qel.SymbolicExpression_._new_variable("x")
    u = qel.UInt8_(3)
    for built, expected in ((u + x, "(3 + V.x)"), (u - x, "(3 - V.x)"), (u * x, "(3 * V.x)"),
                            (u / x, "(3 / V.x)"), (u // x, "(3 // V.x)"), (u % x, "(3 % V.x)"),
                            (u ** x, "(3 ** V.x)")):
        assert isinstance(built, qel.SymbolicExpression_) and repr(built) == expected


IDENTITY = op("8c5647af359d390ce62e")
D = qel.Decimal_

# A Decimal with an Int on either side: the Int keeps its full width and the result is a Decimal.
DECIMALS = [
    (ADD, D("1.50"), qel.Int8_(2), D("3.50")),
    (ADD, qel.UInt64_(2**64 - 1), D("0.5"), D("18446744073709551615.5")),
    (SUBTRACT, D("1.5"), qel.Int8_(2), D("-0.5")),
    (SUBTRACT, qel.Int8_(2), D("1.5"), D("0.5")),
    (MULTIPLY, qel.Int8_(3), D("1.25"), D("3.75")),
    (DIVIDE_BY, D("1"), qel.Int8_(4), D("0.25")),
    (FLOOR_DIV, D("7.5"), qel.Int8_(2), D("3")),
    (MODULO, D("7.5"), qel.Int8_(2), D("1.5")),
    (POWER, D("1.5"), qel.Int8_(2), D("2.25")),
    (POWER, qel.Int8_(2), D("3"), D("8")),
]


@pytest.mark.parametrize("operation, left, right, expected", DECIMALS)
def test_decimal_pairs(operation, left, right, expected):
    result = operation(left, right)
    assert isinstance(result, qel.Decimal_) and b(result) == b(expected)


@pytest.mark.parametrize("operation, left, right, message", [
    (DIVIDE_BY, D("1"), qel.Int8_(0), 'Decimal division with Int failed: "Division by zero"'),
    (FLOOR_DIV, D("1"), qel.Int8_(0), 'Decimal floor division with Int failed: "Division by zero"'),
    (MODULO, qel.Int8_(1), D("0"), 'Decimal modulo with Int failed: "Modulo by zero"'),
    (POWER, qel.Int8_(2), D("0.5"), 'Decimal power with Int failed: "Decimal exponent must be an integer"'),
    (MULTIPLY, D("1" + "0" * 37), qel.Int128_(10**30), "^Decimal multiplication with Int failed: \""),
])
def test_decimal_failures_quote_the_decimal_error(operation, left, right, message):
    with pytest.raises(qel.PanicException, match=message):
        operation(left, right)


def test_arrays_and_sets():
    assert ADD([1, 2], [qel.Int8_(3)]) == [1, 2, 3]
    assert b(ADD([qel.Int8_(1)], []))[2:] == b(qel.Int8_(1))
    assert MULTIPLY([1, 2], 2) == [1, 2, 1, 2] and MULTIPLY(qel.Int8_(0), [1, 2]) == []
    difference = b(SUBTRACT([5, 2.5], [qel.Int8_(1), qel.Int8_(1)]))
    assert difference == bytes([40, 18]) + bytes.fromhex(i64(4) + f64(1.5))
    assert SUBTRACT([], []) == []
    assert SUBTRACT({1, 2, 3}, {2}) == {1, 3} and SUBTRACT({1, 2}, set()) == {1, 2}
    assert b(DIVIDE_BY([1, 2.5, qel.UInt8_(4)], 2.0)) == bytes([40, 27]) + bytes.fromhex(f64(0.5) + f64(1.25) + f64(2.0))
    assert DIVIDE_BY([1, 2], qel.Int8_(0)) == [math.inf, math.inf]


@pytest.mark.parametrize("operation, left, right, message", [
    (SUBTRACT, [1, 2], [1], "^Cannot use the 'subtract' QelOp for two Arrays of different lengths. Lengths: 2, 1$"),
    (SUBTRACT, ["a"], ["b"], "^Cannot subtract two values of different types: .* and "),
    (SUBTRACT, [True], [1], "^Cannot subtract two values of different types: "),
    (SUBTRACT, [qel.UInt64_(2**63)], [1], "TryFromIntError"),
    (DIVIDE_BY, [1, "a"], 2.0, "^Cannot use the 'divide_by' QelOp for an Array that doesn't contain numbers. Found: "),
])
def test_array_failures(operation, left, right, message):
    with pytest.raises(qel.PanicException, match=message):
        operation(left, right)


def test_the_general_method_takes_the_same_sequence_pairs():
    # A lazy operand reaches only the (any, any) method, which evaluates it and then decides by kind.
    assert ADD([1] | IDENTITY, [2]) == [1, 2]
    assert MULTIPLY(2, "ab" | IDENTITY) == "abab"
    assert SUBTRACT({1, 2} | IDENTITY, {1}) == {2}
    assert DIVIDE_BY([3] | IDENTITY, 2.0) == [1.5]
    # It takes no Decimal and no array divided by an Int.
    with pytest.raises(qel.PanicException, match="^'add' Qel Function is not implemented for the given types: "):
        ADD(D("1") | IDENTITY, 1)
    with pytest.raises(qel.PanicException, match="^'divide_by' Qel Function is not implemented for the given types: "):
        DIVIDE_BY([3] | IDENTITY, 2)
