import pytest

import qel

b = qel.as_bytes_for_real_no_shenanigans
v = qel.bytes_to_qel_value_


def op(h):
    return qel.QelOpEmptyUID_("🧊-" + h + "-547665765756754367657671")


WRAP = op("f785bea2a3a0455df379")
DROP_FIELDS = op("7456f7d8735ff7befbd9")
DROP_UID = op("2778e6cbb185245a560a")
ERROR_TYPE = op("80c4093ff02fdfb84438")
TO_DICT_DATABASE = op("696eb6a34633a1e35a57")
TO_NORMALIZED_VALUE = op("4f75800e49b900b1c194")
TO_DICT3 = op("9a0d50af9175ca2d38b9")

P = qel.EntityType.Person
TOK = b(P)[1:]
HEX = "0123456789abcdef0123"
UID = "🍃-" + HEX
UID_BYTES = bytes.fromhex(HEX)


def fields(**kw):
    return b(qel.Dict1_(list(kw.items())))


# A type wrapper, and the header and identity bytes of what wrap makes of it.
WRAPPERS = [
    (P, bytes([44]) + TOK),
    (v(bytes([35]) + TOK), bytes([44]) + TOK),
    (P(UID), bytes([45]) + TOK + UID_BYTES),
    (P(qel.UID, "bob"), bytes([46]) + TOK + bytes([1]) + b(qel.to_qel_value("bob"))),
    (qel.FXType_.new("Sleep"), bytes([69, 44]) + b(qel.FXType_.new("Sleep"))[1:]),
]


@pytest.mark.parametrize("wrapper, head", WRAPPERS)
def test_wrap_puts_the_dict_after_the_wrappers_identity(wrapper, head):
    assert b(WRAP({"a": 1}, wrapper)) == head + fields(a=1)
    # A hashed dict becomes the contiguous form with the same pairs: no entity holds a Dict3.
    assert b(WRAP(TO_DICT3({"a": 1, "b": 2}), wrapper)) == head + fields(a=1, b=2)
    with pytest.raises(qel.PanicException, match="^field names must be strings$"):
        WRAP({"a": 1, 2: 3}, wrapper)


def test_wrap_with_uid_takes_the_uid_out_of_the_dict():
    with_uid = bytes([45]) + TOK + UID_BYTES + fields(a=1)
    assert b(WRAP({"_uid": UID, "a": 1}, P, True)) == with_uid
    assert b(WRAP({"a": 1, "_uid": HEX}, P, True)) == with_uid
    # Not a text: no UID, and the key still goes.
    assert b(WRAP({"_uid": 5, "a": 1}, P, True)) == bytes([44]) + TOK + fields(a=1)
    assert b(WRAP({"a": 1}, P, True)) == bytes([44]) + TOK + fields(a=1)
    # Without the flag "_uid" is a field like any other.
    assert b(WRAP({"_uid": UID}, P, False)) == bytes([44]) + TOK + fields(_uid=UID)
    assert b(WRAP(TO_DICT3({"_uid": UID, "a": 1}), P, True)) == with_uid
    with pytest.raises(qel.PanicException) as info:
        WRAP({"_uid": "🍃-0123", "a": 1}, P, True)
    assert str(info.value).startswith(
        "the value associated with the key '_uid' in the Dict must be a valid Platonic UID: ")
    for flag in (True, False):
        with pytest.raises(qel.PanicException, match="^field names must be strings$"):
            WRAP({"a": 1, 2: 3}, P, flag)


LOCAL = b(qel.to_qel_value("bob"))
DROPS = [
    (bytes([44]) + TOK + fields(a=1), bytes([35]) + TOK),
    (bytes([45]) + TOK + UID_BYTES + fields(a=1), bytes([33]) + TOK + UID_BYTES),
    # The UID marker of a named record becomes a plain local name.
    (bytes([46]) + TOK + bytes([1]) + LOCAL + fields(a=1), bytes([32]) + TOK + bytes([0]) + LOCAL),
    (bytes([46]) + TOK + bytes([0]) + b(qel.Int64_(7)) + fields(a=1), bytes([32]) + TOK + bytes([0]) + b(qel.Int64_(7))),
    # A nil name is allowed only under the marker: the marker stays, or the entity would be broken.
    (bytes([46]) + TOK + bytes([1, 7, 0]) + fields(a=1), bytes([32]) + TOK + bytes([1, 7, 0])),
    # The forms without fields come back unchanged.
    (bytes([35]) + TOK, bytes([35]) + TOK),
    (bytes([33]) + TOK + UID_BYTES, bytes([33]) + TOK + UID_BYTES),
    (bytes([32]) + TOK + bytes([1]) + LOCAL, bytes([32]) + TOK + bytes([1]) + LOCAL),
]


@pytest.mark.parametrize("given, expected", DROPS)
def test_drop_fields(given, expected):
    assert b(DROP_FIELDS(v(given))) == expected


def test_drop_fields_refuses_snapshots():
    snapshot = qel.EntitySnapshot_(P, "🧊-43657436a67864532541-76485123054b8734ba43f932")
    with pytest.raises(qel.PanicException, match="^drop_fields: unsupported entity variant: "):
        DROP_FIELDS(snapshot)


def test_drop_uid_keeps_type_and_fields_in_order():
    assert b(DROP_UID(P(UID))) == bytes([35]) + TOK
    assert b(DROP_UID(v(bytes([45]) + TOK + UID_BYTES + fields(b=2, a=1)))) == bytes([44]) + TOK + fields(b=2, a=1)


def test_error_type_of_errors_and_refined_error_types():
    key_not_found = qel.ErrorType_.new("KeyNotFound")
    assert b(ERROR_TYPE(qel.ErrorWithoutUID_(key_not_found, what="x"))) == b(key_not_found)
    assert b(ERROR_TYPE(qel.ErrorWithUID_(key_not_found, UID, what="x"))) == b(key_not_found)
    assert b(ERROR_TYPE(key_not_found[...])) == b(key_not_found)
    with pytest.raises(qel.PanicException) as info:
        ERROR_TYPE(qel.Int64_(5))
    assert str(info.value) == "called 'error_type' QelOp on something that is not an Error. Got a Int64(5)"


def test_to_dict_database_names_the_entitys_uid_whatever_its_type():
    assert b(TO_DICT_DATABASE(P(UID))) == bytes([81, 4]) + UID_BYTES


def test_to_normalized_value_says_it_is_not_written_and_passes_the_value_on(capfd):
    e = P(a=1)
    assert b(TO_NORMALIZED_VALUE(e)) == b(e)
    assert capfd.readouterr().out == "⚠️ todo: implement 'to_normalized_value'\n"
