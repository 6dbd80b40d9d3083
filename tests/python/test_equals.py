import math

import pytest

import qel

EQUALS = qel.QelOpEmptyUID_("🧊-3ad4da969969221bdcd5-547665765756754367657671")
TO_INT = qel.QelOpEmptyUID_("🧊-974ef8ab012013ece9d8-547665765756754367657671")

ANSWERS = [
    (0.1 + 0.2, 0.3, True),
    (1.0, 1.0 + 1e-9, False),
    (1e-12, 2e-12, True),  # the tolerance is absolute
    (qel.Int8_(3), 3.00000000001, True),
    (qel.Int8_(3), 3.1, False),
    (math.nan, math.nan, False),
    (math.inf, math.inf, False),
    (qel.Int128_(5), qel.Int8_(5), True),
    (qel.Int8_(-1), qel.Int64_(-1), True),
    (qel.UInt8_(255), qel.Int32_(255), True),
    (qel.Int64_(2**62), qel.Int64_(2**62 + 1), False),  # integers compare exactly
    ("ab", "ab", True),
    ("ab", b"ab", False),
    (qel.Float32_(1.0), 1.0, False),
    (2.0 | TO_INT, 2, True),
    ("abc" | TO_INT, "abc" | TO_INT, False),  # an error value equals nothing, not even itself
]


@pytest.mark.parametrize("left, right, expected", ANSWERS)
def test_answers(left, right, expected):
    assert EQUALS(left, right).to_native() is expected


def test_an_integer_wider_than_64_bits_fails():
    with pytest.raises(qel.PanicException, match="TryFromIntError"):
        EQUALS(qel.Int8_(-1), qel.UInt64_(2**64 - 1))
