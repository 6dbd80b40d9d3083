import pytest

import qel

b = qel.as_bytes_for_real_no_shenanigans


def op(h):
    return qel.QelOpEmptyUID_("🧊-" + h + "-547665765756754367657671")


CONCAT = op("ea6109a4dfa935fc8c11")
CONCAT_TWO = op("497f1e3c32897d2b3a5d")
CONCAT_ARRAYS = op("c95318d7d1a42114a0de")
REPEAT_SEQUENCE = op("ada8afc257918addc1ec")


def test_concat_joins_the_elements_by_the_kind_of_the_first():
    assert CONCAT([[1, 2], [], [3]]) == [1, 2, 3]
    assert str(CONCAT(["ab", "", "c"])) == "abc"
    assert bytes(CONCAT([b"ab", b"c"])) == b"abc"
    # Nothing to join is an empty Array1, whatever might have come.
    assert b(CONCAT([])) == bytes([40, 0])


@pytest.mark.parametrize("elements, message", [
    ([[1], "x"], "^All elements must be Arrays when first element is Array$"),
    (["a", [1]], "^All elements must be Strings when first element is String$"),
    ([b"a", "b"], "^All elements must be Bytes when first element is Bytes$"),
    ([1, 2], "^First element must be Array, String, or Bytes$"),
])
def test_concat_refuses_mixed_or_unjoinable_elements(elements, message):
    with pytest.raises(qel.PanicException, match=message):
        CONCAT(elements)


def test_results_take_the_layout_their_size_picks():
    # Two long-form strings of one letter each give a short string; 400 bytes of byte strings a
    # long one (never medium); 300 bytes of text a medium one.
    assert b(CONCAT_TWO(qel.StringLong_("a"), qel.StringLong_("b"))) == bytes([17, 2]) + b"ab"
    assert b(CONCAT_TWO(qel.StringMedium_("a" * 200), "b" * 100))[0] == 18
    assert b(CONCAT_TWO(b"x" * 200, b"y" * 200))[0] == 22
    assert b(CONCAT_TWO(b"x" * 100, b"y" * 155))[0] == 20
    assert b(CONCAT_ARRAYS(list(range(100)), list(range(100))))[0] == 41
    assert CONCAT_ARRAYS([1], ["a"]) == [1, "a"]


def test_array_elements_keep_their_own_encodings():
    packed = qel.Array4_([qel.UInt8_(1), qel.UInt8_(2)])
    joined = b(CONCAT_TWO([packed], [qel.Int8_(-1)]))
    assert b(packed) in joined and b(qel.Int8_(-1)) in joined
    # The elements of a packed array come out as their own values.
    assert b(CONCAT_TWO(packed, [])) == bytes([40, 4]) + b(qel.UInt8_(1)) + b(qel.UInt8_(2))


def test_concat_two_takes_only_pairs_of_one_kind():
    refused = CONCAT_TWO("ab", [1])
    assert isinstance(refused, qel.ErrorWithoutUID_) and "InvalidQelOpCall" in repr(refused)


def test_repeat_sequence():
    assert bytes(REPEAT_SEQUENCE(b"ab", 3)) == b"ababab"
    assert str(REPEAT_SEQUENCE("é", qel.UInt8_(2))) == "éé"
    assert REPEAT_SEQUENCE([1, [2]], 2) == [1, [2], 1, [2]]
    assert REPEAT_SEQUENCE([1], qel.Int32_(3)) == [1, 1, 1]
    for n in (0, -5, qel.Int32_(-1)):
        assert b(REPEAT_SEQUENCE([1], n)) == bytes([40, 0])
    assert b(REPEAT_SEQUENCE("ab", -1)) == bytes([17, 0]) and b(REPEAT_SEQUENCE(b"ab", 0)) == bytes([20, 0])
    # 255 bytes stay short, 256 go long.
    assert b(REPEAT_SEQUENCE(b"a" * 85, 3))[0] == 20 and b(REPEAT_SEQUENCE(b"a" * 128, 2))[0] == 22
    # Nothing repeated a huge number of times is still nothing, at once.
    assert b(REPEAT_SEQUENCE(b"", 2**62)) == bytes([20, 0])
    # A result larger than the shelf fails at once with the shelf's own panic, before anything is
    # written, and the shelf serves the next call as before.
    for sequence in (b"ab", "ab", [1, 2]):
        with pytest.raises(qel.PanicException, match="^The ShelfAllocator ran out of space"):
            REPEAT_SEQUENCE(sequence, 2**62)
    assert bytes(REPEAT_SEQUENCE(b"ab", 2)) == b"abab"
    with pytest.raises(qel.PanicException):
        REPEAT_SEQUENCE("a", qel.UInt64_(2**63))


REPEAT = op("f2a34dc53b08b78da74e")
CHUNK_INTO = op("1550ea2cb6243420b6c0")
SLIDING = op("71055b0f7b673443b9a4")
PAIRWISE = op("3d1cd0fc6337d19a5ffb")
ENUMERATE = op("e2781fff3fd1099aa397")
INTERSPERSE = op("4c75644a7527e6065183")
WRAP_AS_ARRAY = op("60df6f84ff919db6f94c")
MASK = op("d5bdfc1af3aebf259f6a")


def test_repeat_and_wrap_keep_the_value_whole():
    assert REPEAT([1, 2], qel.Int32_(2)) == [[1, 2], [1, 2]]
    assert REPEAT("x", qel.Int32_(0)) == [] and REPEAT("x", qel.Int32_(-3)) == []
    with pytest.raises(qel.PanicException, match="^The ShelfAllocator ran out of space"):
        REPEAT(b"x" * 100_000, qel.Int32_(2**31 - 1))
    assert WRAP_AS_ARRAY([1]) == [[1]] and WRAP_AS_ARRAY("a") == ["a"]


@pytest.mark.parametrize("data, sizes, expected", [
    ([1, 2, 3, 4, 5], [2, 2], [[1, 2], [3, 4]]),
    ([1, 2, 3, 4, 5], [2, 4, 1], [[1, 2], [3, 4, 5]]),
    # The input runs out only when the second chunk asks for its first element.
    ([1, 2, 3, 4, 5], [5, 1], [[1, 2, 3, 4, 5], []]),
    ([1, 2, 3], [0, 2], [[], [1, 2]]),
    ([1, 2, 3], [], []),
    ([], [2, 3], [[]]),
    # Sizes of every unsigned width and a huge one; the chunk that ran dry is the last.
    ([1, 2, 3], [qel.UInt8_(1), qel.UInt64_(2**64 - 1), -1], [[1], [2, 3]]),
    ([1, 2], [qel.Int128_(1), qel.UInt32_(0)], [[1], []]),
])
def test_chunk_into(data, sizes, expected):
    assert CHUNK_INTO(data, sizes) == expected


@pytest.mark.parametrize("sizes, message", [
    ([1, -1], "may only contain positive integers\\.$"),
    ([1, qel.Int128_(2**64)], "may only contain positive integers\\.$"),
    ([1, 2.0], "^the 'sizes' array in the 'chunk_into' function may only contain integers\\.$"),
])
def test_chunk_into_refuses_bad_sizes(sizes, message):
    with pytest.raises(qel.PanicException, match=message):
        CHUNK_INTO([1, 2, 3], sizes)


@pytest.mark.parametrize("data, window, step, expected", [
    ([1, 2, 3, 4, 5, 6], 3, 2, [[1, 2, 3], [3, 4, 5], [5, 6]]),
    ([1, 2, 3, 4, 5], 3, 2, [[1, 2, 3], [3, 4, 5]]),
    ([1, 2, 3, 4, 5], 2, 2, [[1, 2], [3, 4], [5]]),
    ([1, 2, 3, 4, 5], 2, 3, [[1, 2], [4, 5]]),
    ([1, 2, 3, 4, 5, 6, 7], 2, 3, [[1, 2], [4, 5], [7]]),
    ([1, 2], 3, 1, [[1, 2]]),
    ([1, 2, 3], 1, 1, [[1], [2], [3]]),
    ([1, 2, 3, 4], 3, 1, [[1, 2, 3], [2, 3, 4]]),
    ([], 2, 1, []),
    ([1, 2, 3], 2**62, 2**62, [[1, 2, 3]]),
    # Packed and indexed arrays: the look-ahead for a window walks a copy of the iterator.
    (qel.Array4_([qel.UInt8_(i) for i in range(1, 8)]), 2, 3, [[1, 2], [4, 5], [7]]),
    (qel.Array5_([1, "a", 2, "b", 3]), 2, 3, [[1, "a"], ["b", 3]]),
])
def test_sliding(data, window, step, expected):
    assert SLIDING(data, window, step) == expected


def test_sliding_defaults_to_step_one_and_refuses_sizes_below_one():
    assert SLIDING([1, 2, 3], 2) == [[1, 2], [2, 3]]
    for window, step in ((0, 1), (2, -2)):
        with pytest.raises(qel.PanicException, match="^`sliding` requires positive window and step sizes\\.$"):
            SLIDING([1, 2], window, step)


def test_pairwise_intersperse_enumerate():
    assert PAIRWISE(["a"]) == [] and PAIRWISE(["a", "b", "c"]) == [["a", "b"], ["b", "c"]]
    assert INTERSPERSE(["a", "b", "c"], "s") == ["a", "s", "b", "s", "c"]
    assert INTERSPERSE([], "s") == [] and INTERSPERSE([[1]], "s") == [[1]]
    # Without a start the indices are UInt64 from 0; with one they are Int64, wrapping.
    assert b(ENUMERATE(["a"])) == b(qel.Array1_([[qel.UInt64_(0), "a"]]))
    assert b(ENUMERATE(["a", "b"], 10)) == b(qel.Array1_([[qel.Int64_(10), "a"], [qel.Int64_(11), "b"]]))
    assert b(ENUMERATE(["a", "b"], qel.Int64_(2**63 - 1)))[-10:] == b(qel.Array1_([qel.Int64_(-2**63), "b"]))[-10:]


def test_mask():
    assert MASK(["a", "b", "c"], [True, 0, 7]) == ["a", "c"]
    assert MASK(["a", "b"], [False, qel.UInt8_(1)]) == ["b"]
    with pytest.raises(qel.PanicException, match="^mask: array and mask must have the same length. Got 3 and 2$"):
        MASK(["a", "b", "c"], [True, False])
    with pytest.raises(qel.PanicException, match="^mask values must be Bool or Int, got: "):
        MASK(["a", "b"], [True, "yes"])
