import os
import subprocess
import sys

import pytest

import qel

b = qel.as_bytes_for_real_no_shenanigans
v = qel.bytes_to_qel_value_


def op(h):
    return qel.QelOpEmptyUID_("🧊-" + h + "-547665765756754367657671")


IS_EMPTY = op("345a52aec2fc7144f6bf")
LENGTH = op("f796fd5efcb8efe7fd1c")
CONTAINED_IN = op("05f05f99cf3b07e462f5")
ENDS_WITH = op("82af559213864af46f3a")
IS_NUMERIC = op("83350ee84ee5f55a2c13")
IS_ALPHABETIC = op("8e40aa6534075f0bee8e")
ALL_DISTINCT = op("52c6f9c174a9e854c1f5")
HAS_UID = op("658dcd2ec63f97b4f017")
BYTE_SIZE = op("4c100900fdee61cccc77")
KEYS = op("09886b09d53d9cee5eb7")
VALUES = op("5c7da361f30645a5b7cf")
ZIP_TO_DICT = op("53f61fbab4ab6459bd6e")
ALL_EQUAL = op("d80f3bd2d2b45faabf63")
TO_DICT3 = op("9a0d50af9175ca2d38b9")
TO_UINT64 = op("ec8f122648ac7f3a4033")
UINT_FROM_BYTES = op("1b06d9abe94999ea8fe7")
UINT_TO_BYTES5 = op("9b3c0ab7834eae6765ab")
TO_BOOL = op("59a265652a1118d4541d")
TO_INT32 = op("e1ac6ffc13e49549564a")
CEIL = op("096dfef2321e1b0c4e33")
FLOOR = op("f194012c9b8eb1a2d017")
CLAMP = op("3f460b0ef9c7beb3facc")
COMPARE = op("93808f21072391b8b28e")
ENCODED_BYTES = op("d497d5120c8d359da34c")
TO_ENTITY_TYPE = op("798cf3c81a3101ac0fa5")


def test_is_empty():
    only_filler = v(bytes([40, 2, 2, 2]))   # an Array1 whose payload is one filler block
    for empty in ([], only_filler, qel.Set1([]), {}, TO_DICT3({})):
        assert bool(IS_EMPTY(empty)) is True
    for full in ([0], qel.Set1([1]), {"a": 1}, TO_DICT3({"a": 1})):
        assert bool(IS_EMPTY(full)) is False


def test_length():
    assert b(LENGTH("é")) == b(qel.UInt64_(1))        # code points, not bytes
    assert b(LENGTH(b"\xc3\xa9")) == b(qel.UInt64_(2))
    assert b(LENGTH([1, 2, 3])) == b(qel.UInt64_(3))
    assert b(LENGTH(qel.Array4([1, 2]))) == b(qel.UInt64_(2))
    assert b(LENGTH(qel.Set1([1, 2]))) == b(qel.Int64_(2))


@pytest.mark.parametrize("x, collection, expected", [
    (1, [1.0], True),
    (1, {1: "a"}, True),
    ("a", {1: "a"}, False),
    (qel.Int8_(2), TO_DICT3({2: "x"}), True),
    (1, qel.Set1([qel.Int8_(1)]), True),
    (3, [1, 2], False),
    ("", "abc", True),
    ("bc", "abc", True),
    ("abd", "abc", False),
])
def test_contained_in(x, collection, expected):
    assert bool(CONTAINED_IN(x, collection)) is expected


def test_text_tests():
    assert bool(ENDS_WITH("abc", "bc")) and not bool(ENDS_WITH("bc", "abc")) and bool(ENDS_WITH("abc", ""))
    for text, numeric in [("12²", True), ("1.5", False), ("", True), ("Ⅻ", True), ("a1", False)]:
        assert bool(IS_NUMERIC(text)) is numeric, text
    for text, alphabetic in [("Ωx", True), ("a b", False), ("", True), ("ª", True), ("a1", False)]:
        assert bool(IS_ALPHABETIC(text)) is alphabetic, text


def test_all_distinct_and_all_equal_compare_semantically():
    assert bool(ALL_DISTINCT([1, 1.0])) is False
    assert bool(ALL_DISTINCT([[1, 2], [2, 1]])) is True
    assert bool(ALL_DISTINCT([])) is True
    assert bool(ALL_EQUAL([])) is True and bool(ALL_EQUAL([5])) is True
    assert bool(ALL_EQUAL([1, 1, 1])) is True and bool(ALL_EQUAL([1, 2, 1])) is False
    assert bool(ALL_EQUAL([qel.Int8_(1), qel.Int64_(1)])) is True
    assert bool(ALL_EQUAL([{"a": 1}, TO_DICT3({"a": 1})])) is True


def test_byte_size():
    assert b(BYTE_SIZE(qel.Int64_(5))) == b(qel.UInt64_(9))
    assert b(BYTE_SIZE([])) == b(qel.UInt64_(2))
    assert int(BYTE_SIZE("x" * 300)) == 303


def test_keys_and_values_in_stored_order():
    d = {"b": qel.Int8_(1), qel.Int8_(7): "x"}
    for form in (d, TO_DICT3(d)):
        assert b(KEYS(form)) == b(["b", qel.Int8_(7)])
        assert b(VALUES(form)) == b([qel.Int8_(1), "x"])
    assert b(KEYS({})) == bytes([40, 0]) and b(VALUES({})) == bytes([40, 0])
    big = {"k%03d" % i: i for i in range(60)}
    assert b(KEYS(big))[0] == 41   # 256 bytes of keys and more: the long form


ET = qel.EntityType_("0102030405")
U = "🍃-43657436a67864532541"
FIELDS = {"name": "Oslo", "size": 3}
WITH_FIELDS = [qel.EntityUnidentifiedFields_(ET, FIELDS), qel.EntityLocalNameFields_(ET, "ada", FIELDS),
               qel.EntityUidFields_(ET, U, FIELDS)]
WITHOUT_FIELDS = [v(bytes([35, 1, 2, 3, 4, 5])), v(bytes([33, 1, 2, 3, 4, 5]) + bytes.fromhex("43657436a67864532541"))]


def test_keys_and_values_of_entities():
    for e in WITH_FIELDS:
        assert b(KEYS(e)) == b(["name", "size"])
        assert b(VALUES(e)) == b(["Oslo", 3])
    for e in WITHOUT_FIELDS:
        assert b(KEYS(e)) == bytes([40, 0]) and b(VALUES(e)) == bytes([40, 0])


def test_has_uid():
    assert [bool(HAS_UID(e)) for e in WITH_FIELDS] == [False, False, True]
    assert [bool(HAS_UID(e)) for e in WITHOUT_FIELDS] == [False, True]
    snapshot = qel.EntitySnapshot_(ET, "🧊-43657436a67864532541-76485123054b8734ba43f932")
    with pytest.raises(qel.PanicException, match="^not yet implemented: unclear what this should do$"):
        HAS_UID(snapshot)


def test_zip_to_dict():
    assert b(ZIP_TO_DICT([1, 2], ["a", "a"])) == bytes([36]) + bytes([len(b("a")) * 2 + len(b(1)) * 2]) + \
        b("a") + b(1) + b("a") + b(2)
    assert b(ZIP_TO_DICT([], [])) == bytes([36, 0])
    with pytest.raises(qel.PanicException, match="^More values than keys$"):
        ZIP_TO_DICT([1], [])
    with pytest.raises(qel.PanicException, match="^Not enough values for keys$"):
        ZIP_TO_DICT([], ["a"])


@pytest.mark.parametrize("value, expected", [
    (qel.Int64_(0), 0), (qel.UInt8_(255), 255), (qel.Int128_(2**64 - 1), 2**64 - 1),
    (b"\x01\x02", 513), (b"\xff" * 8, 2**64 - 1), (b"", 0),
])
def test_to_uint64(value, expected):
    r = TO_UINT64(value)
    assert isinstance(r, qel.UInt64_) and int(r) == expected


@pytest.mark.parametrize("value, message", [
    (qel.Int8_(-1), "In 'to_uint64' method: input value is negative: -1"),
    (qel.Int128_(2**64), "In 'to_uint64' method: input value does not fit 64 bits: 18446744073709551616"),
    (b"\x01" * 9, "In 'to_uint64' method: 9 bytes do not fit an unsigned 64-bit number (at most 8)"),
])
def test_to_uint64_refuses_what_does_not_fit(value, message):
    with pytest.raises(qel.PanicException, match="^" + message.replace("(", r"\(").replace(")", r"\)") + "$"):
        TO_UINT64(value)


def test_bytes_and_five_byte_numbers():
    assert int(UINT_FROM_BYTES(qel.BytesShort_(b"\x01\x02"))) == 513
    assert bytes(UINT_TO_BYTES5(1)) == bytes([1, 0, 0, 0, 0])
    assert bytes(UINT_TO_BYTES5(2**40)) == bytes(5)
    assert b(UINT_TO_BYTES5(qel.UInt64_(2**64 - 1)))[:2] == bytes([20, 5])
    for bad in (-1, qel.Int128_(2**64)):
        with pytest.raises(qel.PanicException, match=r"called `Option::unwrap\(\)` on a `None` value"):
            UINT_TO_BYTES5(bad)


def test_to_bool_and_to_int32():
    assert bool(TO_BOOL(5)) is True and bool(TO_BOOL(qel.UInt8_(0))) is False
    assert bool(TO_BOOL(False)) is False
    assert bool(TO_BOOL("True")) is True and bool(TO_BOOL("False")) is False
    with pytest.raises(qel.PanicException, match="^Cannot convert string 'true' to Bool. Only 'True' and 'False' are accepted.$"):
        TO_BOOL("true")
    assert b(TO_INT32(True)) == b(qel.Int32_(1)) and b(TO_INT32(False)) == b(qel.Int32_(0))
    for other in ("1", 1):
        with pytest.raises(qel.PanicException, match="^not yet implemented$"):
            TO_INT32(other)


@pytest.mark.parametrize("x, ceil, floor", [
    (-1.5, -1, -2), (1.5, 2, 1), (1e300, 2**63 - 1, 2**63 - 1), (-1e300, -2**63, -2**63), (float("nan"), 0, 0),
])
def test_ceil_and_floor(x, ceil, floor):
    assert b(CEIL(x)) == b(qel.Int64_(ceil)) and b(FLOOR(x)) == b(qel.Int64_(floor))


def test_clamp():
    assert b(CLAMP(qel.Int8_(5), qel.Int8_(0), qel.Int8_(3))) == b(qel.Int128_(3))
    assert b(CLAMP(-4, 0, qel.UInt64_(2**64 - 1))) == b(qel.Int128_(0))
    assert float(CLAMP(2.0, 1.0, 3.0)) == 2.0 and float(CLAMP(5.0, 1.0, 3.0)) == 3.0
    assert float(CLAMP(float("nan"), 1.0, 3.0)) != float(CLAMP(float("nan"), 1.0, 3.0))
    with pytest.raises(qel.PanicException, match="^min > max. min = 7, max = 3$"):
        CLAMP(5, 7, 3)
    with pytest.raises(qel.PanicException, match="^min > max, or either was NaN. min = 1.0, max = NaN$"):
        CLAMP(2.0, 1.0, float("nan"))


def test_compare_and_encoded_bytes():
    assert b(COMPARE(qel.Int64_(1), 1.0)) == b(qel.Int8_(0))
    assert b(COMPARE(1, 2)) == b(qel.Int8_(-1)) and b(COMPARE("b", "a")) == b(qel.Int8_(1))
    with pytest.raises(qel.PanicException, match="^In 'sort': The two args passed into compare were not comparable: "):
        COMPARE(1, "a")
    assert bytes(ENCODED_BYTES(True)) == bytes([8, 1])
    assert bytes(ENCODED_BYTES(["a"])) == b(["a"])


def test_to_entity_type():
    assert b(TO_ENTITY_TYPE("Event")) == b(qel.EntityType_("b4e859daed"))
