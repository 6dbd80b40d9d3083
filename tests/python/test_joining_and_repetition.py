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
    with pytest.raises(qel.PanicException):
        REPEAT_SEQUENCE("a", qel.UInt64_(2**63))
