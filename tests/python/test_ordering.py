import math

import pytest

import qel


def op(h):
    return qel.QelOpEmptyUID_("🧊-" + h + "-547665765756754367657671")


LT = op("03576523c6a034ae64cd")
GT = op("fce429d3327c3407ccdb")
LE = op("ce1dd1ed78ddb1b84364")
GE = op("6e4f8d8898ff85247454")
TO_INT = op("974ef8ab012013ece9d8")

ANSWERS = [
    (LT, qel.Int128_(5), qel.Int8_(7), True),
    (GE, qel.UInt64_(2**63 - 1), qel.Int64_(-1), True),
    (LT, math.nan, 1.0, False),
    (GE, math.nan, math.nan, False),
    (LE, 3.0, qel.Int8_(3), True),
    (LT, qel.Int8_(3), 3.5, True),
    (GT, qel.Int64_(2**53 + 1), float(2**53), False),  # the integer is rounded to a double first
    (LT, "ab", "abc", True),
    (LT, "é", "z", False),
    (GT, "b", "abc", True),
    (LE, "abc", "abc", True),
    (LT, qel.Date_("2024-01-31"), qel.Date_("2024-02-01"), True),
    (LT, qel.Date_("-1-12-31"), qel.Date_("0-01-01"), True),
    (LT, qel.CivilTime_("09:59:59"), qel.CivilTime_("10:00:00"), True),
    (LT, qel.CivilTime_("10:00:00"), qel.CivilTime_("09:59:59"), False),
    (LT, False, True, True),
    (LT, True, False, False),
    (LT, True, True, False),
]


@pytest.mark.parametrize("operation, left, right, expected", ANSWERS)
def test_answers(operation, left, right, expected):
    assert operation(left, right).to_native() is expected


REFUSALS = [
    (LT, qel.Float32_(1.0), 1.0, "less_than"),
    (GT, qel.Date_("2024-01-31"), qel.Date_("2024-02-01"), "greater_than"),
    (LE, True, False, "less_than_or_equal"),
    (GE, qel.CivilTime_("10:00"), qel.CivilTime_("10:00"), "greater_than_or_equal"),
    (LT, qel.Decimal_("1.5"), qel.Decimal_("2.5"), "less_than"),
    (LT, qel.Decimal_("1.5"), 3, "less_than"),
    (LT, "a", 1, "less_than"),
]


@pytest.mark.parametrize("operation, left, right, name", REFUSALS)
def test_pairs_without_a_rule_panic(operation, left, right, name):
    with pytest.raises(qel.PanicException, match="^" + name + " is not implemented for the given types: "):
        operation(left, right)


def test_an_integer_wider_than_64_bits_fails():
    with pytest.raises(qel.PanicException, match="TryFromIntError"):
        LT(qel.UInt64_(2**63), qel.Int8_(0))


def test_lazy_operands_are_evaluated_and_error_values_answer_false():
    lazy = 2.0 | TO_INT
    assert LT(lazy, 3).to_native() is True
    assert LT(3, lazy).to_native() is False
    assert LT(lazy, 2.0 | TO_INT).to_native() is False
    # A chain whose stage fails hands on an error value, which orders with nothing.
    failed = "abc" | TO_INT
    assert LT(failed, 3).to_native() is False
    assert GE(3, failed).to_native() is False


def test_python_order_comparisons_of_the_numeric_classes():
    assert qel.UInt8_(3) < 3.5
    assert qel.Bool_(False) < True
    assert qel.UInt32_(3) >= 3 and not qel.UInt8_(3) <= 2
    assert 3 > qel.UInt8_(2)
    with pytest.raises(qel.PanicException, match="^greater_than is not implemented for the given types: "):
        qel.Bool_(True) > False
