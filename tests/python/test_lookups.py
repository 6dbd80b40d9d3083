import pytest

import qel

b = qel.as_bytes_for_real_no_shenanigans
v = qel.bytes_to_qel_value_


def op(h):
    return qel.QelOpEmptyUID_("🧊-" + h + "-547665765756754367657671")


APPLY_DICT = op("62077caf69141fd2ce17")
GET_OR_DEFAULT = op("40c638bc62b2d373d5bf")
CONTAINS = op("5fa29b9e5d2ac492a2e8")
STARTS_WITH = op("0f0a99aac40db1ac89a5")
COUNT = op("6841aeea965e8e4324b5")
TO_DICT3 = op("9a0d50af9175ca2d38b9")

P = qel.EntityType.Person
TOK = b(P)[1:]


def test_apply_dict_and_get_or_default_walk_the_pairs():
    assert int(APPLY_DICT("b", {"a": 1, "b": 2})) == 2
    assert int(APPLY_DICT("z", {"a": 1}, 0)) == 0
    assert int(APPLY_DICT("z", {"a": 1}, default=0)) == 0
    with pytest.raises(qel.PanicException) as info:
        APPLY_DICT("z", {"a": 1})
    assert str(info.value).startswith("key not found in using 'apply' on a Dict. key: ")
    # Keys are matched by value, not by their encodings: a medium string finds a short key, and a
    # hashed dict is walked like the others.
    assert int(APPLY_DICT(qel.StringMedium_("a"), TO_DICT3({"a": 1, "b": 2}))) == 1
    # The first equal key wins.
    assert int(APPLY_DICT("a", qel.Dict1_([("a", 1), ("a", 2)]))) == 1
    assert int(GET_OR_DEFAULT({}, "a", 7)) == 7
    assert int(GET_OR_DEFAULT({"a": 1}, "a", 7)) == 1
    assert int(GET_OR_DEFAULT(TO_DICT3({"a": 1}), qel.StringMedium_("a"), 7)) == 1


FIELDS = b(qel.Dict1_([("a", 1), ("b", 2)]))
RECORDS = [
    v(bytes([44]) + TOK + FIELDS),
    v(bytes([45]) + TOK + bytes(range(10)) + FIELDS),
    v(bytes([46]) + TOK + bytes([0]) + b(qel.to_qel_value("bob")) + FIELDS),
]


@pytest.mark.parametrize("container, probe, expected", [
    ("hello", "ell", True),
    ("hello", "", True),
    ("", "", True),
    ("hello", "elo", False),
    ("héllo", "é", True),
    ([1, [2]], [2], True),
    ([1, [2]], 2, False),
    ([], 1, False),
    ({1, 2}, 2, True),
    ({1, 2}, 3, False),
    ({"a": 1}, "a", True),
    ({"a": 1}, 1, False),                     # keys only
    ({"a": 1}, qel.StringMedium_("a"), True),
] + [(r, "a", True) for r in RECORDS] + [(r, 1, False) for r in RECORDS] + [(r, "c", False) for r in RECORDS])
def test_contains(container, probe, expected):
    assert bool(CONTAINS(container, probe)) is expected


@pytest.mark.parametrize("s, prefix, expected", [
    ("hello", "he", True),
    ("he", "hello", False),
    ("hello", "", True),
    ("hello", "hello", True),
    ("hello", "hex", False),
])
def test_starts_with(s, prefix, expected):
    assert bool(STARTS_WITH(s, prefix)) is expected


def test_starts_with_compares_bytes_even_inside_a_character():
    # "é" is C3 A9: a text holding only its first byte cannot be made, so compare a longer
    # character's leading bytes through a two-character prefix that agrees byte for byte.
    assert bool(STARTS_WITH("éa", "é")) is True
    assert bool(STARTS_WITH("éa", "e")) is False


def test_count():
    assert b(COUNT([])) == b(qel.Int64_(0))
    assert b(COUNT([1, "a", 2])) == b(qel.Int64_(3))
    assert b(COUNT(qel.to_qel_value({1, 2, 3}))) == b(qel.Int64_(3))
    assert b(COUNT([1, "a", 2], qel.Int)) == b(qel.Int64_(2))
    assert b(COUNT([1, "a", 2], qel.String)) == b(qel.Int64_(1))
    assert b(COUNT([], qel.Int)) == b(qel.Int64_(0))
