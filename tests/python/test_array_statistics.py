import math
import struct

import pytest

import qel

b = qel.as_bytes_for_real_no_shenanigans


def op(h):
    return qel.QelOpEmptyUID_("🧊-" + h + "-547665765756754367657671")


SUM = op("37885e0686ad1fb95e2e")
PRODUCT = op("bc56ad6b69b3d8840062")
MEAN = op("233532834dc36f7c6282")
VARIANCE = op("b3bc0b260d23b090b279")
STANDARD_DEVIATION = op("33c5d602f18a01191294")


def i64(n):
    return b"\x0b" + struct.pack("<q", n)


def f64(x):
    return b"\x10" + struct.pack("<d", x)


# Integers up to 64 bits stay Int64 (wrapping); a float or an Int128 sends the whole walk to doubles.
RESULTS = [
    (SUM, [1, 2, 3], i64(6)),
    (SUM, [], i64(0)),
    (SUM, [qel.Int64_(2**63 - 1), 1], i64(-2**63)),
    (SUM, [qel.UInt8_(200), qel.UInt8_(100)], i64(300)),
    (SUM, [qel.UInt64_(2**64 - 1), qel.Int8_(2)], i64(1)),  # a UInt64 enters as its bit pattern
    (SUM, [1, 2.5], f64(3.5)),
    (SUM, [qel.Int128_(1), 2], f64(3.0)),
    (SUM, [qel.Int128_(2**100), qel.UInt64_(2**64 - 1)], f64(2.0**100 + 2.0**64)),  # no narrowing
    (SUM, qel.Array5_([qel.Int8_(1), 2.5, qel.UInt32_(3)]), f64(6.5)),  # the restart walks any form again
    (SUM, qel.Array4_([qel.Int32_(4), qel.Int32_(5)]), i64(9)),
    (PRODUCT, [], i64(1)),
    (PRODUCT, [2, 3, 4], i64(24)),
    (PRODUCT, [qel.Int64_(2**62), 4], i64(0)),
    (PRODUCT, [2, 0.5], f64(1.0)),
    (MEAN, [1, 2, 3, 4], f64(2.5)),
    (MEAN, [], f64(0.0)),
    (MEAN, [qel.UInt64_(2**64 - 1)], f64(2.0**64)),
    (VARIANCE, [1, 2, 3, 4], f64(1.25)),
    (STANDARD_DEVIATION, [1, 2, 3, 4], f64(1.118033988749895)),
    (VARIANCE, [], f64(0.0)),
    (STANDARD_DEVIATION, [], f64(0.0)),
    (VARIANCE, [7.0], f64(0.0)),
    (STANDARD_DEVIATION, [qel.Int8_(-3)], f64(0.0)),
]


@pytest.mark.parametrize("operation, array, expected", RESULTS)
def test_results(operation, array, expected):
    assert b(operation(array)) == expected


def test_one_pass_rounding_is_kept():
    # q/n - (s/n)^2 rounds below zero here: the variance keeps the small negative number and
    # the standard deviation of it is NaN.
    data = [0.1, 0.1, 0.1]
    v = float(VARIANCE(data))
    assert v == sum(x * x for x in data) / 3 - (sum(data) / 3) ** 2
    assert v < 0
    assert math.isnan(float(STANDARD_DEVIATION(data)))


@pytest.mark.parametrize("operation, array, message", [
    (SUM, [1, "a"], "called `Option::unwrap()` on a `None` value"),
    (PRODUCT, [2.0, qel.Float32_(1.0)], "called `Option::unwrap()` on a `None` value"),
    (SUM, [True], "called `Option::unwrap()` on a `None` value"),
    (MEAN, [1, True], "Error in 'mean' function: Cannot calculate mean of non-numbers. Got Bool(True)"),
    (MEAN, [qel.Float32_(1.0)], "Error in 'mean' function: Cannot calculate mean of non-numbers. Got "),
    (VARIANCE, [1, "x"], "Error in 'variance' function: Cannot calculate variance of non-numbers. Got "),
    (STANDARD_DEVIATION, [None], "Error in 'variance' function: Cannot calculate variance of non-numbers. Got "),
])
def test_non_numbers_fail(operation, array, message):
    with pytest.raises(qel.PanicException) as e:
        operation(array)
    assert str(e.value).startswith(message)
