"""Times, dates and times of day as operations: from components, texts and Unix seconds, and
back out of them."""
import os
import subprocess
import sys

import pytest

import qel

b = qel.as_bytes_for_real_no_shenanigans
v = qel.bytes_to_qel_value_


def op(h):
    return qel.QelOpEmptyUID_("🧊-" + h + "-547665765756754367657671")


CIVIL, DATE = "0849317e073dc02d1b04", "62aaf4f3049c76c2f4c9"
TO_CIVIL_TIME = op(CIVIL)
TO_DATE = op(DATE)
UNIX_TIME_TO_TIME = op("d296fde1ead6a6b951ec")
NOW = op("4bbfdddcdd0e5d96cdd2")
YEAR = op("6a5b721dbeabde40253d")
MONTH = op("91e1093b19a5f3041966")
DAY = op("217be255dc8d2264fc4e")
ROUND_TO_SECOND = op("10541d4b28636c92f51c")
TIME_TO_UNIX_TIME = op("fe64eee30547d75647ef")
SECOND = 100_000_000


def ticks(t):
    return UNIX_TIME_TO_TIME(t).to_underlying_i64()


def time_of_ticks(n):
    return v(bytes([67]) + n.to_bytes(8, "little", signed=True))


@pytest.mark.parametrize("unix_time, expected", [
    (1483228800.0, 148322880000000000),
    (1483228799.5, 148322879850000000),   # the last leap second: offset -1
    (1483228799.0, 148322879800000000),   # so one second of ticks is never produced
    (0.0, -2800000000),
    (-0.5, -2850000000),                  # truncation toward zero keeps the -28 offset
    (63072000.0, 6307197300000000),
    (63071999.9, 6307197190000000),
    (1700000000.123456789, 170000000012345664),   # the product is formed in double precision
    (1483228800, 148322880000000000),
    (qel.Int8_(-1), -2900000000),
    (2 ** 100, 2 ** 63 - 1),             # beyond the range: the nearest limit
    (float("nan"), 0),
])
def test_unix_time_to_time(unix_time, expected):
    assert ticks(unix_time) == expected


def test_time_back_to_unix_seconds():
    for u in (1483228800, 1483228799, 1435708799, 1435708800, 78796799, 63072000, 63071999, 0, -5, 1700000000):
        assert float(TIME_TO_UNIX_TIME(UNIX_TIME_TO_TIME(u))) == u, u
    assert float(TIME_TO_UNIX_TIME(time_of_ticks(0))) == 28.0
    assert float(TIME_TO_UNIX_TIME(UNIX_TIME_TO_TIME(1483228800.25))) == 1483228800.25
    assert type(TIME_TO_UNIX_TIME(time_of_ticks(0))).__name__ == "Float64_"


@pytest.mark.parametrize("t, expected", [
    (15 * SECOND // 10, 2 * SECOND),
    (14999 * SECOND // 10000, SECOND),
    (-15 * SECOND // 10, -2 * SECOND),
    (-14 * SECOND // 10, -SECOND),
    (7 * SECOND, 7 * SECOND),
    # Rounding away from zero would leave the range: the nearest second inside it instead.
    (2 ** 63 - 1, (2 ** 63 - 1) // SECOND * SECOND),
    (-(2 ** 63), -((2 ** 63) // SECOND) * SECOND),
])
def test_round_to_second(t, expected):
    assert ROUND_TO_SECOND(time_of_ticks(t)).to_underlying_i64() == expected


def test_now_goes_through_the_unix_time_conversion():
    import time
    before = ticks(time.time()) - SECOND    # the leap-second scale is fixed since 2017
    first = NOW(None).to_underlying_i64()
    second = NOW(None).to_underlying_i64()
    after = ticks(time.time()) + SECOND
    assert before <= first <= second <= after
    assert type(NOW(None)).__name__ == "Time_"


def test_dates_and_times_of_day_that_exist():
    assert b(TO_DATE(2024, 2, 29)) == bytes([68]) + (2024).to_bytes(2, "little") + bytes([2, 29])
    assert b(TO_DATE(qel.UInt8_(1), qel.Int64_(1), 1)) == bytes([68, 1, 0, 1, 1])
    assert b(TO_DATE("2024-02-29")) == b(TO_DATE(2024, 2, 29))
    assert b(TO_DATE(-32768, 1, 1)) == bytes([68, 0, 0x80, 1, 1])
    assert b(TO_CIVIL_TIME(23, 59, 59)) == bytes([80, 23, 59, 59])
    assert b(TO_CIVIL_TIME("7:05")) == bytes([80, 7, 5, 0])


def test_date_parts():
    d = TO_DATE(2024, 2, 29)
    for accessor, expected in ((YEAR, 2024), (MONTH, 2), (DAY, 29)):
        assert b(accessor(d)) == b(qel.Int32_(expected))
    assert b(YEAR(TO_DATE(-44, 3, 15))) == b(qel.Int32_(-44))


# "InvalidDateFormat" and "InvalidTimeFormat" are no built-in type names: without a parent
# process only the "generate" policy names them, so the refusals are looked at in a child.
REFUSALS = [
    (DATE, (2023, 2, 29), "InvalidDateFormat",
     "Invalid date in to_date. The date must be specified as (year, month, day). Got 2023-2-29: Invalid date"),
    (DATE, (2024, 13, 1), "InvalidDateFormat", "Invalid month in to_date. The month must be between 1 and 12. Got 13"),
    (DATE, (2024, 1, 0), "InvalidDateFormat", "Invalid day in to_date. The day must be between 1 and 31. Got 0"),
    (DATE, (2 ** 64, 1, 1), "InvalidDateFormat", "Year could not be converted to i64"),
    # A year a date cannot hold is refused, never stored cut to 16 bits.
    (DATE, (40000, 1, 1), "InvalidDateFormat",
     "Invalid year in to_date. The year must be between -32768 and 32767. Got 40000"),
    (DATE, ("40000-01-01",), "InvalidDateFormat",
     "Failed to parse date from string '40000-01-01': Invalid year 40000: the year must be between -32768 and 32767. "
     "Valid dates *must* be of the format YYYY-MM-DD"),
    (DATE, ("2024-13-01",), "InvalidDateFormat",
     "Failed to parse date from string '2024-13-01': Invalid date format. Valid dates *must* be of the format YYYY-MM-DD"),
    (CIVIL, (24, 0, 0), "InvalidTimeFormat",
     "Invalid hour in to_civil_time. The hour must be between 0 and 23. Got 24"),
    (CIVIL, (24, -1, 0), "InvalidTimeFormat",
     "Invalid hour in to_civil_time. The hour must be between 0 and 23. Got 24"),
    (CIVIL, (1, -1, 0), "InvalidTimeFormat",
     "Invalid minute in to_civil_time. The minute must be between 0 and 59. Got -1"),
    (CIVIL, (1, 1, 60), "InvalidTimeFormat",
     "Invalid second in to_civil_time. The second must be between 0 and 59. Got 60"),
    (CIVIL, ("UINT64_2_63", 0, 0), "InvalidTimeFormat", "Hour could not be converted to i64"),
    (CIVIL, ("25:00",), "InvalidTimeFormat",
     "Failed to parse time from string '25:00': Invalid time values. Valid times must be of the format HH:MM or HH:MM:SS"),
    (CIVIL, ("7",), "InvalidTimeFormat",
     "Failed to parse time from string '7': Invalid time format. Use either 'HH:MM' or 'HH:MM:SS'. Valid times must "
     "be of the format HH:MM or HH:MM:SS"),
]


def test_refusals_are_error_values():
    code = (
        "import qel, sys\n"
        "op = lambda h: qel.QelOpEmptyUID_('🧊-' + h + '-547665765756754367657671')\n"
        "cases = eval(sys.stdin.read())\n"
        "for h, args in cases:\n"
        "    args = [qel.UInt64_(2 ** 63) if a == 'UINT64_2_63' else a for a in args]\n"
        "    r = op(h)(*args)\n"
        "    print(type(r).__name__, 'InvalidDateFormat' in repr(r), 'InvalidTimeFormat' in repr(r), repr(str(r.what)))\n"
    )
    cases = [(h, args) for h, args, _, _ in REFUSALS]
    out = subprocess.run([sys.executable, "-c", code], input=repr(cases), capture_output=True, text=True,
                         env={**os.environ, "PYTHONPATH": ":".join(sys.path), "QEL_UNKNOWN_ENTITY_TYPE": "generate"})
    lines = out.stdout.splitlines()
    assert len(lines) == len(REFUSALS), out.stderr
    for line, (_, args, type_name, what) in zip(lines, REFUSALS):
        date = type_name == "InvalidDateFormat"
        assert line == f"ErrorWithoutUID_ {date} {not date} {what!r}", args
