"""Entity operations reached by UID: construction from the call form of an entity type, identity
changes, renamed and tidied fields."""
import pytest

import qel

b = qel.as_bytes_for_real_no_shenanigans
v = qel.bytes_to_qel_value_


def op(h):
    return qel.QelOpEmptyUID_("🧊-" + h + "-547665765756754367657671")


P = qel.EntityType.Person
TOK = b(P)[1:]
UID = "🍃-43657436a67864532541"
UID_BYTES = bytes.fromhex("43657436a67864532541")
CONSTRUCT_ENTITY = op("cd36d379d503d7a78cb1")
TO_DICT3 = op("9a0d50af9175ca2d38b9")


def int64(n):
    return bytes([11]) + n.to_bytes(8, "little", signed=True)


@pytest.mark.parametrize("args, expected", [
    ([], bytes([35]) + TOK),
    ([qel.UID], bytes([32]) + TOK + bytes([1, 7, 0])),
    ([qel.UID, "ada"], bytes([32]) + TOK + bytes([1, 17, 3]) + b"ada"),
    ([qel.Int8_(5)], bytes([32]) + TOK + bytes([0]) + int64(5)),
    ([qel.UInt64_(5)], bytes([32]) + TOK + bytes([0]) + int64(5)),
    ([UID, "ignored"], bytes([33]) + TOK + UID_BYTES),
])
def test_construct_entity_identity_forms(args, expected):
    assert b(CONSTRUCT_ENTITY(P, args, {})) == expected
    assert b(CONSTRUCT_ENTITY(P, args, {}, True)) == expected


@pytest.mark.parametrize("args, message", [
    (["Bad Name"], "string argument for 'construct_entity' QelOp must be a valid platonic UID"),
    ([1.5], "Invalid argument type for 'construct_entity' QelOp"),
    ([qel.UInt64_(2 ** 63)], "construct_entity QelOp: integer argument must be convertible to a i64"),
])
def test_construct_entity_refusals(args, message):
    with pytest.raises(qel.PanicException, match="^" + message.replace("(", r"\(").replace(")", r"\)")):
        CONSTRUCT_ENTITY(P, args, {})


def test_construct_entity_keeps_entity_fields_well_formed():
    # A field name must be a string whatever the mode, and before any identity is read.
    for args, extra in (([], ()), ([UID], ()), ([], (False,)), ([], (True,)), ([1.5], ())):
        with pytest.raises(qel.PanicException, match="^field names must be strings$"):
            CONSTRUCT_ENTITY(P, args, {"a": 1, 1: 2}, *extra)
    # A Dict3 becomes the short or long form with the same pairs in the same order.
    fields = {"b": 1, "a": [2], "z_": qel.Set1([])}
    as_dict3 = TO_DICT3(fields)
    assert type(as_dict3).__name__ == "Dict3_"
    for args in ([], [UID], [qel.UID, 3]):
        built = CONSTRUCT_ENTITY(P, args, as_dict3)
        assert b(built) == b(CONSTRUCT_ENTITY(P, args, fields))
        assert b(built).endswith(b(fields))
    dropped = CONSTRUCT_ENTITY(P, [], as_dict3, True)
    assert b(dropped) == b(CONSTRUCT_ENTITY(P, [], {"b": 1, "a": [2]}))
    long_fields = {f"f{i}": "x" * 20 for i in range(20)}
    assert b(CONSTRUCT_ENTITY(P, [], TO_DICT3(long_fields))) == b(CONSTRUCT_ENTITY(P, [], long_fields))


def test_construct_entity_drops_only_empty_plural_sets_and_dicts():
    fields = {"tags_": qel.Set1([]), "tags": qel.Set1([]), "items_": [], "m_": {}}
    assert b(CONSTRUCT_ENTITY(P, [], fields)) == bytes([44]) + TOK + b(fields)
    assert b(CONSTRUCT_ENTITY(P, [], fields, True)) == bytes([44]) + TOK + b({"tags": qel.Set1([]), "items_": []})
    # Every field dropped still gives the form with fields.
    assert b(CONSTRUCT_ENTITY(P, [], {"x_": {}}, True)) == bytes([44]) + TOK + bytes([36, 0])
