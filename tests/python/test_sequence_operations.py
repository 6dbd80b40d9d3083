import pytest

import qel

b = qel.as_bytes_for_real_no_shenanigans


def op(h):
    return qel.QelOpEmptyUID_("🧊-" + h + "-547665765756754367657671")


NTH = op("62d0ca213952ffab0542")
FIRST = op("05f9b2037381e6fd82ae")
REPLACE_RANGE = op("7925922da6664f31ca68")
REMOVE_AT = op("792a97ffabbca37ec6c6")
TAKE_HALF = op("f3363a4649b3c7dc14be")
APPEND = op("2d353da82f3fb6fd7f5c")
SKIP = op("73c7ccfdb2af603b4f90")
TAKE = op("4d21489bdad01a95a6d3")
SLICE = op("9c6e7da31a48a2604895")
STRIDE = op("8bf2c62ad821f227c8f8")


def arrays_of(elements):
    """The same elements in every array form."""
    return [qel.Array1(elements), qel.Array2(elements), qel.Array3(elements), qel.Array4(elements),
            qel.Array5(elements)]


@pytest.mark.parametrize("index, expected", [(0, 10), (2, 30), (-1, 30), (-3, 10), (1, 20)])
def test_nth_of_every_array_form(index, expected):
    for a in arrays_of([qel.Int64_(10), qel.Int64_(20), qel.Int64_(30)]):
        assert int(NTH(a, index)) == expected


@pytest.mark.parametrize("index", [3, -4, 100, -(2**63)])
def test_nth_outside_every_array_form(index):
    for a in arrays_of([qel.Int64_(10), qel.Int64_(20), qel.Int64_(30)]):
        with pytest.raises(qel.PanicException, match="^index out of bounds$"):
            NTH(a, index)


def test_nth_of_texts_counts_code_points_and_of_bytes_counts_bytes():
    assert str(NTH("héllo", 1)) == "é"
    assert str(NTH("e\u0301", 1)) == "\u0301"   # the combining accent alone
    assert str(NTH("héllo", -5)) == "h"
    with pytest.raises(qel.PanicException, match=r"^index 9 out of bounds in `nth` for String: .*\(has 5 code points\)$"):
        NTH("héllo", 9)
    assert bytes(NTH(b"\x01\x02\x03", -1)) == b"\x03"
    with pytest.raises(qel.PanicException, match=r"^index 3 out of bounds in `nth` for Bytes: .* \(has 3 bytes\)$"):
        NTH(b"\x01\x02\x03", 3)
    with pytest.raises(qel.PanicException, match=r"^index out of bounds in `nth` for Bytes: .* with negative index -4$"):
        NTH(b"\x01\x02\x03", -4)


def test_positions_beyond_the_signed_range_fail():
    for call in (lambda: NTH([1], qel.UInt64_(2**64 - 1)), lambda: SKIP([1], qel.UInt64_(2**64 - 1)),
                 lambda: TAKE("ab", qel.UInt64_(2**63))):
        with pytest.raises(qel.PanicException, match="TryFromIntError"):
            call()


def test_first():
    assert int(FIRST([7, 8])) == 7
    assert str(FIRST("ab")) == "a"
    for empty in ([], ""):
        with pytest.raises(qel.PanicException):
            FIRST(empty)


@pytest.mark.parametrize("start, end, expected", [
    (1, 3, [1, 9, 4]),
    (-1, 100, [1, 2, 3, 9]),
    (3, 1, [1, 2, 3, 9, 4]),        # an inverted range inserts
    (-10, -10, [9, 1, 2, 3, 4]),
    (0, -100, [9, 1, 2, 3, 4]),     # an end still negative becomes the start
    (-(2**63), 2**63 - 1, [9]),     # the extreme bounds neither overflow nor escape the array
])
def test_replace_range_on_arrays(start, end, expected):
    assert b(REPLACE_RANGE([1, 2, 3, 4], start, end, [9])) == b(expected)


def test_replace_range_counts_clusters_of_texts_and_bytes_of_byte_strings():
    thumbs = "\U0001F44D\U0001F3FD"   # one cluster: the emoji and its skin tone
    assert str(REPLACE_RANGE("a" + thumbs + "b", 1, 2, "X")) == "aXb"
    assert str(REPLACE_RANGE("abc", 1, 2, "")) == "ac"
    out = REPLACE_RANGE(b"\x00" * 200, 0, 0, b"\x01" * 56)
    assert bytes(out) == b"\x01" * 56 + b"\x00" * 200
    assert b(out)[0] == 22   # the long form from 256 bytes on, never the medium one
    assert b(REPLACE_RANGE(b"abc", 1, 2, b"Z"))[0] == 20


def test_remove_at():
    assert b(REMOVE_AT(["a", "b", "c", "d"], [3, 0, 0, -1, 9])) == b(["b", "c"])
    assert b(REMOVE_AT([1, 2, 3], [1, -1])) == b([1, 3])
    assert b(REMOVE_AT(["a", "b"], -1)) == b(["a", "b"])
    assert b(REMOVE_AT(["a", "b"], 0)) == b(["b"])
    with pytest.raises(qel.PanicException, match="^all elements of 'indexes' specified in 'remove_at' qelop must be of integer type$"):
        REMOVE_AT([1, 2], [1.0])
    with pytest.raises(qel.PanicException, match=r"called `Option::unwrap\(\)` on a `None` value"):
        REMOVE_AT([1, 2], [qel.UInt64_(2**63)])


def test_take_half():
    assert b(TAKE_HALF([1, 2, 3, 4, 5], -1)) == b([1, 2, 3])
    assert b(TAKE_HALF([1, 2, 3, 4, 5], 1)) == b([4, 5])
    assert b(TAKE_HALF([], 1)) == b([]) and b(TAKE_HALF([], -1)) == b([])
    for bad in (0, 2, qel.UInt64_(2**64 - 1)):
        with pytest.raises(qel.PanicException, match="^which_half in 'take_half' must be 1 or -1$"):
            TAKE_HALF([1], bad)


def test_append():
    assert b(APPEND(["a"], ["x"])) == b(["a", ["x"]])
    assert b(APPEND(qel.Array5([1, 2]), 3)) == b([1, 2, 3])
    assert str(APPEND("ab", "cd")) == "abcd"


@pytest.mark.parametrize("operation, args, expected", [
    (SKIP, ([1, 2, 3, 4, 5], 2), [3, 4, 5]),
    (SKIP, ([1, 2, 3, 4, 5], -2), [1, 2, 3]),
    (SKIP, ([1, 2, 3, 4, 5], 7), []),
    (SKIP, ([1, 2, 3, 4, 5], -7), []),
    (TAKE, ([1, 2, 3], -2), [2, 3]),
    (TAKE, ([1, 2, 3], 0), []),
    (TAKE, ([1, 2, 3], 10), [1, 2, 3]),
    (SLICE, ([0, 1, 2, 3, 4], -3, -1), [2, 3]),
    (SLICE, ([0, 1, 2, 3, 4], 3, 1), []),
    (SLICE, ([0, 1, 2, 3, 4], -10, 2), [0, 1]),
    (SLICE, ([0, 1, 2, 3, 4], 1, -10), []),
    (STRIDE, ([0, 1, 2, 3, 4, 5, 6], 3), [0, 3, 6]),
    (STRIDE, ([0, 1, 2], 1), [0, 1, 2]),
])
def test_cuts_of_arrays(operation, args, expected):
    assert b(operation(*args)) == b(expected)
    # every array form cuts the same
    for a in arrays_of([qel.Int64_(x) for x in args[0]]) if args[0] else []:
        assert b(operation(a, *args[1:])) == b([qel.Int64_(x) for x in expected])


def test_cuts_of_texts_count_clusters():
    naive = "nai\u0308ve"
    assert str(SKIP(naive, 3)) == "ve"
    thumbs = "\U0001F44D\U0001F3FD"
    assert str(TAKE("a" + thumbs + "b", 2)) == "a" + thumbs
    assert str(SLICE("abcdef", -3, 5)) == "de"
    assert str(STRIDE("abcdef", 2)) == "ace"


def test_cuts_of_byte_strings():
    assert bytes(TAKE(b"\x01\x02\x03", -1)) == b"\x03"
    short = TAKE(qel.BytesShort_(bytes(range(10))), 300)
    assert isinstance(short, qel.BytesShort_) and bytes(short) == bytes(range(10))
    assert bytes(SKIP(b"abcd", -1)) == b"abc"
    assert bytes(SLICE(b"abcd", 1, 3)) == b"bc"
    assert b(SKIP(b"x" * 300, 1))[0] == 22


@pytest.mark.parametrize("step", [0, -1])
def test_stride_refuses_steps_below_one(step):
    with pytest.raises(qel.PanicException, match="^`stide` requires positive step size.$"):
        STRIDE([0, 1, 2], step)
    with pytest.raises(qel.PanicException, match="^`stride` requires positive step size.$"):
        STRIDE("abc", step)
