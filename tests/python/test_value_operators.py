"""Python's operators on the number, text, byte-string and array classes: every operator is the
system's own operation with the operands in written order, whichever side holds the class."""
import math
import operator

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

OPERATORS = [
    (operator.add, ADD),
    (operator.sub, SUBTRACT),
    (operator.mul, MULTIPLY),
    (operator.truediv, DIVIDE_BY),
    (operator.floordiv, FLOOR_DIV),
    (operator.mod, MODULO),
    (operator.pow, POWER),
]

NUMBERS = [
    qel.Int8_(7), qel.Int32_(7), qel.Int64_(-7), qel.Int128_(7), qel.UInt64_(7),
    qel.Float64_(7.5), qel.ComplexFloat64_(7 + 1j),
]


def outcome(compute):
    """The value's class and encoding, or the panic's text."""
    try:
        r = compute()
    except qel.PanicException as e:
        return ("panic", str(e))
    return (type(r), b(r))


@pytest.mark.parametrize("python_op, operation", OPERATORS, ids=[o.__name__ for o, _ in OPERATORS])
@pytest.mark.parametrize("x", NUMBERS, ids=[type(x).__name__ for x in NUMBERS])
def test_number_operators_are_the_operations_in_written_order(python_op, operation, x):
    # An asymmetric partner on each side, of a Python kind and of a value class, so that a
    # swapped order or a wrong operation shows in the result.
    for other in (3, 2.0, qel.Int32_(3)):
        assert outcome(lambda: python_op(x, other)) == outcome(lambda: operation(x, other))
        assert outcome(lambda: python_op(other, x)) == outcome(lambda: operation(other, x))


def test_number_results_are_what_the_operation_chose():
    r = 10 - qel.Int32_(3)
    assert type(r) is qel.Int64_ and r == 7
    assert 2 ** qel.Int32_(3) == 8
    assert type(qel.Int32_(7) + 1.5) is qel.Float64_ and qel.Int32_(7) + 1.5 == 8.5
    assert type(1.5 * qel.ComplexFloat64_(2j)) is qel.ComplexFloat64_
    # Mixed classes: the left operand's slot runs and takes the right one as its own value.
    assert b(qel.Int8_(1) + qel.UInt64_(2)) == b(ADD(qel.Int8_(1), qel.UInt64_(2)))
    x = qel.SymbolicExpression_._new_variable("x")
    built = qel.Float64_(1.5) * x
    assert isinstance(built, qel.SymbolicExpression_) and repr(built) == "(1.5 * V.x)"
    # No in-place slot: += rebinds and leaves the first object alone.
    x = y = qel.Int64_(1)
    x += 1
    assert x == 2 and y == 1


def test_number_operator_failures():
    # Operation failures reach Python as the panic, never as ZeroDivisionError.
    with pytest.raises(qel.PanicException, match="^Attempt to divide by zero in floor_div$"):
        qel.Int32_(7) // 0
    with pytest.raises(qel.PanicException, match="^Attempt to divide by zero$"):
        qel.Float64_(1.0) % 0.0
    with pytest.raises(qel.PanicException, match="^'add' Qel Function is not implemented for the given types: "):
        qel.Int64_(1) + qel.Float32_(1.0)
    for compute in (lambda: qel.Int32_(1) + object(), lambda: object() + qel.Int32_(1),
                    lambda: qel.ComplexFloat64_(1j) * object(), lambda: object() ** qel.Float64_(1.0)):
        with pytest.raises(ValueError, match="object"):
            compute()
    # Only the seven binary operators exist.
    for compute in (lambda: -qel.Int32_(1), lambda: +qel.Int8_(1), lambda: abs(qel.Float64_(-1.0)),
                    lambda: divmod(qel.Int64_(7), 2), lambda: qel.Int8_(1) & 1, lambda: qel.UInt64_(1) << 1,
                    lambda: qel.Float64_(1.0) @ 1):
        with pytest.raises(TypeError):
            compute()


# Fault mended: pow(a, b, m) used to drop the modulus and answer a ** b.
@pytest.mark.parametrize("x", NUMBERS + [qel.UInt8_(2), qel.UInt32_(2), qel.Bool_(True), qel.Decimal_("1.5")],
                         ids=lambda x: type(x).__name__)
def test_pow_refuses_a_modulus(x):
    with pytest.raises(TypeError, match="modulus"):
        pow(x, 2, 5)
    with pytest.raises(TypeError, match="modulus"):
        pow(2, x, 5)
    assert outcome(lambda: pow(x, 2)) == outcome(lambda: x ** 2)
    assert outcome(lambda: pow(x, 2, None)) == outcome(lambda: x ** 2)


def test_pow_with_only_the_modulus_a_value_is_the_interpreters_refusal():
    with pytest.raises(TypeError, match="unsupported operand"):
        pow(2, 3, qel.Int32_(5))


ORDERINGS = [
    (lambda: 3 < qel.Int32_(5), True),           # asked as Int32_(5) > 3
    (lambda: qel.Int32_(5) <= 5.0, True),
    (lambda: qel.Int8_(-1) > qel.UInt64_(0), False),
    (lambda: qel.Int128_(5) >= qel.Int8_(7), False),
    (lambda: 2.5 >= qel.Float64_(2.5), True),
    (lambda: qel.Float64_(math.nan) < 1, False),
    (lambda: qel.Float64_(math.nan) >= math.nan, False),
    (lambda: qel.UInt64_(2**63 - 1) > -1, True),
]


@pytest.mark.parametrize("compare, expected", ORDERINGS)
def test_number_orderings(compare, expected):
    assert compare() is expected


def test_number_ordering_failures():
    c1, c2 = qel.ComplexFloat64_(1j), qel.ComplexFloat64_(2j)
    for compare, name in ((operator.lt, "less_than"), (operator.le, "less_than_or_equal"),
                          (operator.gt, "greater_than"), (operator.ge, "greater_than_or_equal")):
        with pytest.raises(qel.PanicException, match=f"^(💥 )?{name} is not implemented for the given types: "):
            compare(c1, c2)
        with pytest.raises(qel.PanicException, match=f"{name} is not implemented"):
            compare(c1, 1)
    # Equality still works for the complex class; an operand without a value form is a
    # ValueError for orderings as for equality.
    assert c1 == 1j and c1 != c2
    for compare in (lambda: qel.Int32_(5) < object(), lambda: qel.Float64_(1.0) >= object(),
                    lambda: qel.Int64_(5) == object()):
        with pytest.raises(ValueError):
            compare()
    assert not (qel.Int32_(5) != qel.Int32_(5))


def test_text_operators():
    s = qel.StringShort_("a" * 200) + qel.StringShort_("b" * 100)
    assert type(s) is qel.StringMedium_ and s.size() == 303
    assert str(3 * qel.StringShort_("ab")) == "ababab" and str(qel.StringShort_("ab") * 3) == "ababab"
    assert str(qel.StringShort_("ab") + "cd") == "abcd" and str("cd" + qel.StringShort_("ab")) == "cdab"
    for empty in (qel.StringShort_("ab") * 0, qel.StringLong_("ab") * -1):
        assert type(empty) is qel.StringShort_ and str(empty) == ""
    joined = qel.StringLong_("x") + qel.StringMedium_("é")
    assert type(joined) is qel.StringShort_ and str(joined) == "xé"
    with pytest.raises(qel.PanicException, match="^'add' Qel Function is not implemented for the given types: "):
        qel.StringShort_("ab") + 1
    with pytest.raises(qel.PanicException, match="^'add' Qel Function is not implemented for the given types: "):
        qel.StringMedium_("ab") + b"cd"
    with pytest.raises(ValueError):
        qel.StringShort_("ab") + object()
    with pytest.raises(TypeError):
        qel.StringShort_("ab") - "a"


def test_short_byte_string_operators():
    joined = qel.BytesShort_(b"a" * 200) + qel.BytesShort_(b"b" * 100)
    assert type(joined) is qel.BytesLong_ and bytes(joined) == b"a" * 200 + b"b" * 100
    small = qel.BytesShort_(b"a" * 100) + qel.BytesShort_(b"b" * 100)
    assert type(small) is qel.BytesShort_ and small.size() == 202
    assert repr(qel.BytesShort_(b"ab") * 3) == "b'ababab'" and bytes(3 * qel.BytesShort_(b"ab")) == b"ababab"
    assert bytes(qel.BytesShort_(b"ab") * 0) == b"" and bytes(b"x" + qel.BytesShort_(b"y")) == b"xy"
    with pytest.raises(qel.PanicException, match="^'multiply' Qel Function is not implemented for the given types: "):
        qel.BytesShort_(b"ab") * 1.5
    with pytest.raises(ValueError):
        object() + qel.BytesShort_(b"ab")


ARRAYS = [qel.Array1_, qel.Array2_, qel.Array3_, qel.Array4_, qel.Array5_]


@pytest.mark.parametrize("cls", ARRAYS, ids=lambda c: c.__name__)
def test_array_operators(cls):
    a = cls([1, 2])
    assert repr(a + [3]) == "[1, 2, 3]" and repr([0] + a) == "[0, 1, 2]"
    assert repr(a + qel.Array5_([3])) == "[1, 2, 3]"
    assert repr(a * 2) == "[1, 2, 1, 2]" and repr(2 * a) == "[1, 2, 1, 2]" and repr(a * 0) == "[]"
    assert b(a + [3]) == b(ADD(a, [3]))
    with pytest.raises(ValueError):
        a + object()
    with pytest.raises(TypeError):
        a - [1]
