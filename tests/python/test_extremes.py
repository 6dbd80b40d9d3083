import math
import os
import subprocess
import sys

import pytest

import qel

b = qel.as_bytes_for_real_no_shenanigans


def op(h):
    return qel.QelOpEmptyUID_("🧊-" + h + "-547665765756754367657671")


MAX = op("916a44a6cbbfab509c81")
MIN = op("56819a040b60c2390c09")

# The answer is one of the operands unchanged, so each row names the operand expected back by
# its stored bytes: equal operands give the second, an Int keeps its width against a Float64.
TWO_OPERANDS = [
    (MAX, 0.0, -0.0, -0.0),
    (MIN, -0.0, 0.0, 0.0),
    (MIN, qel.Int8_(5), qel.Int64_(5), qel.Int64_(5)),
    (MAX, qel.UInt8_(200), qel.Int8_(-1), qel.UInt8_(200)),
    (MIN, qel.UInt32_(2**32 - 1), qel.Int32_(-5), qel.Int32_(-5)),
    (MAX, qel.Int8_(3), 2.5, qel.Int8_(3)),
    (MIN, qel.Int8_(3), 2.5, 2.5),
    (MAX, 2.5, qel.UInt8_(3), qel.UInt8_(3)),
    (MIN, 3.0, qel.Int32_(3), qel.Int32_(3)),
    (MAX, math.nan, 1.0, 1.0),
    (MIN, 1.0, math.nan, math.nan),
    (MAX, qel.Int64_(2**53 + 1), float(2**53), float(2**53)),  # the Int compares as its nearest double
]


@pytest.mark.parametrize("operation, left, right, expected", TWO_OPERANDS)
def test_two_operands(operation, left, right, expected):
    assert b(operation(left, right)) == b(qel.to_qel_value(expected))


ARRAYS = [
    (MAX, [qel.Int64_(1), qel.Int64_(3), qel.Int64_(2)], qel.Int64_(3)),
    (MAX, [qel.Int8_(2), 1, qel.Int64_(2)], qel.Int8_(2)),  # the first of equal extremes
    (MIN, [qel.Int64_(1), qel.Int8_(1)], qel.Int64_(1)),
    (MIN, [2.5, qel.Int8_(7), qel.UInt8_(1)], qel.UInt8_(1)),
    (MIN, ["b", "a"], "a"),
    (MAX, ["b", "ab", "a"], "b"),
    (MAX, [7.0], 7.0),
    (MAX, qel.Array4_([qel.Int32_(4), qel.Int32_(9), qel.Int32_(9)]), qel.Int32_(9)),
]


@pytest.mark.parametrize("operation, array, expected", ARRAYS)
def test_arrays(operation, array, expected):
    assert b(operation(array)) == b(qel.to_qel_value(expected))


def test_failures():
    with pytest.raises(qel.PanicException, match="TryFromIntError"):
        MAX(qel.UInt64_(2**63), qel.Int8_(1))
    with pytest.raises(qel.PanicException, match="TryFromIntError"):
        MIN(qel.Int128_(-2**64), 1.0)
    # Elements the ordering cannot compare fail with its text.
    with pytest.raises(qel.PanicException, match="^greater_than is not implemented for the given types: "):
        MAX([1, "a"])


def test_an_empty_array_gives_an_error_value():
    # "EmptyArray" is no built-in name: without a parent process only the "generate" policy names it.
    code = (
        "import qel\n"
        "op = lambda h: qel.QelOpEmptyUID_('🧊-' + h + '-547665765756754367657671')\n"
        "for h in ('916a44a6cbbfab509c81', '56819a040b60c2390c09'):\n"
        "    print(type(op(h)([])).__name__, repr(op(h)(qel.Array4_([]))))\n"
    )
    out = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True,
                         env={**os.environ, "PYTHONPATH": ":".join(sys.path), "QEL_UNKNOWN_ENTITY_TYPE": "generate"})
    assert out.stdout.splitlines() == [
        "ErrorWithoutUID_ Error.EmptyArray(what='Cannot find max of an empty array')",
        "ErrorWithoutUID_ Error.EmptyArray(what='Cannot find min of an empty array')",
    ], out.stderr
