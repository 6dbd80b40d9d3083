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


SET_UID = op("86dce19f9ea573d15391")
SNAPSHOT_TX = op("9a737f3fd9c5669d81f6")
ENTITY_WITH_CONTENT = op("61136f7cdbbb012dc03a")
IDENTITY = op("8c5647af359d390ce62e")
OTHER_UID = "🍃-0123456789abcdef0123"
FIELDS = {"b": 1, "a": [2]}


@pytest.mark.parametrize("entity", [P(), P("ada"), P(7), P(qel.UID), P(UID)])
def test_set_uid_without_fields(entity):
    assert b(SET_UID(entity, None)) == bytes([35]) + TOK
    if b(entity)[0] != 33:
        for uid in (UID, UID | IDENTITY):
            assert b(SET_UID(entity, uid)) == bytes([33]) + TOK + UID_BYTES


@pytest.mark.parametrize("entity", [P(**FIELDS), P("ada", **FIELDS), P(7, **FIELDS), P(qel.UID, "x", **FIELDS),
                                    P(UID, **FIELDS)])
def test_set_uid_keeps_the_fields_in_order(entity):
    assert b(SET_UID(entity, None)) == bytes([44]) + TOK + b(FIELDS)
    if b(entity)[0] != 45:
        for uid in (UID, UID | IDENTITY):
            assert b(SET_UID(entity, uid)) == bytes([45]) + TOK + UID_BYTES + b(FIELDS)


def test_set_uid_on_empty_fields_keeps_the_form_with_fields():
    empty = v(bytes([44]) + TOK + bytes([36, 0]))
    assert b(SET_UID(empty, UID)) == bytes([45]) + TOK + UID_BYTES + bytes([36, 0])
    assert b(SET_UID(SET_UID(empty, UID), None)) == b(empty)


def test_set_uid_refusals():
    # A UID is never replaced: it must be removed first, so no method takes a text UID then.
    for entity in (P(UID), P(UID, **FIELDS)):
        assert "InvalidQelOpCall" in repr(SET_UID(entity, OTHER_UID))
    for uid, message in (
        ("43657436a67864532541", "Invalid format: UID must start with the emoji '🍃'"),
        (5 | IDENTITY, "Error in 'set_uid': uid is not a string"),
        (qel.LazyValue_([]), "Error evaluating 'uid_generator' in 'set_uid': LazyValue must hold an initial value "
                             "followed by a QelOpChain"),
    ):
        for entity in (P(), P(**FIELDS)):
            with pytest.raises(qel.PanicException) as raised:
                SET_UID(entity, uid)
            assert str(raised.value) == message


def test_snapshot_tx():
    snapshot = "🧊-43657436a67864532541-76485123054b8734ba43f932"
    tx = bytes([29]) + bytes.fromhex("76485123054b8734ba43f932")
    assert b(SNAPSHOT_TX(P(snapshot))) == tx
    assert b(SNAPSHOT_TX(P(snapshot, {"m": 1}, a=1))) == tx


def test_entity_with_content():
    assert b(ENTITY_WITH_CONTENT(None, P)) == bytes([7, 0])
    assert b(ENTITY_WITH_CONTENT(qel.Int64_(5), P)) == bytes([44]) + TOK + b({"content": qel.Int64_(5)})
    long_content = "x" * 300
    assert b(ENTITY_WITH_CONTENT(long_content, P)) == bytes([44]) + TOK + b({"content": long_content})


RENAME_KEYS = op("0ce1b0d8f33acf7aac00")
INSERT = op("8f0903a90d3f1dc4974a")
GET_FIELD_VALUES = op("2094c5990ef11f817ab3")


@pytest.mark.parametrize("d, mapping, expected", [
    ({"a": 1, "b": 2}, {}, {"a": 1, "b": 2}),
    ({"a": 1, "b": 2}, {"zz": "y"}, {"a": 1, "b": 2}),
    ({"a": 1, "b": 2}, {"a": "b", "b": "c"}, {"b": 1, "c": 2}),          # renamed once, never chained
    ({qel.Int64_(1): "x", 2: "y"}, {qel.Int8_(1): "one"}, {"one": "x", 2: "y"}),   # semantic equality
])
def test_rename_keys_of_dicts(d, mapping, expected):
    assert b(RENAME_KEYS(d, mapping)) == b(expected)
    assert b(RENAME_KEYS(TO_DICT3(d), TO_DICT3(mapping) if mapping else mapping)) == b(expected)


def test_rename_keys_may_give_two_keys_one_name():
    # The new names are not compared: both pairs stay, in the order of the input.
    assert b(RENAME_KEYS({"a": 1, "b": 2}, {"a": "b"})) == bytes([36, 16, 17, 1]) + b"b" + bytes([10, 1, 0, 0, 0, 17, 1]) + b"b" + bytes([10, 2, 0, 0, 0])


@pytest.mark.parametrize("entity, head", [
    (P(a=1, b=2), bytes([44]) + TOK),
    (P(UID, a=1, b=2), bytes([45]) + TOK + UID_BYTES),
    (P("ada", a=1, b=2), bytes([46]) + TOK + bytes([0, 17, 3]) + b"ada"),
    (P(7, a=1, b=2), bytes([46]) + TOK + bytes([0]) + int64(7)),
    # The UID marker goes, the name stays; a nil name keeps its marker, the one form it is valid in.
    (P(qel.UID, "ada", a=1, b=2), bytes([46]) + TOK + bytes([0, 17, 3]) + b"ada"),
    (P(qel.UID, a=1, b=2), bytes([46]) + TOK + bytes([1, 7, 0])),
])
def test_rename_keys_of_entities_keeps_type_and_identity(entity, head):
    assert b(RENAME_KEYS(entity, {"a": "x"})) == head + b({"x": 1, "b": 2})


def test_rename_keys_refuses_a_field_name_that_is_no_string():
    with pytest.raises(qel.PanicException, match="^rename_keys: the new name of a field must be a string, got Int32"):
        RENAME_KEYS(P(a=1), {"a": 5})


@pytest.mark.parametrize("args", [
    ({}, "k", 1, True), (P(), "k", 1, False), (P("ada"), "k", 1, True), (P(UID), "k", 1, True),
    (P(a=1), "k", 1, False), (P("ada", a=1), "k", 1, True), (P(UID, a=1), "k", 1, False),
])
def test_insert_with_a_presence_flag_is_not_implemented(args):
    with pytest.raises(qel.PanicException, match="^not yet implemented$"):
        INSERT(*args)


def test_get_field_values_is_not_implemented():
    for entity in (P(a=1), P("ada", a=1), P(UID, a=1)):
        with pytest.raises(qel.PanicException, match="^not yet implemented$"):
            GET_FIELD_VALUES(entity, ["a"])


COLLAPSE_PLURAL_FIELDS = op("75f9129ad0e0fd59562b")
DROP_EMPTY_PLURAL_FIELDS = op("b1a1129fa34e4dcfc402")
COLLAPSE_PLURAL_KEYS = op("bd39fb5477749b2994d2")
EMPTY_SET = qel.Set1([])


@pytest.mark.parametrize("fields, expected", [
    ({"tags_": [], "name": "x"}, {"name": "x"}),
    ({"tags_": EMPTY_SET, "name": "x"}, {"name": "x"}),
    ({"tags_": ["a"]}, {"tags": "a"}),
    ({"tags_": qel.Set1(["a"])}, {"tags": "a"}),
    ({"tags_": ["a", "b"]}, {"tags_": ["a", "b"]}),
    ({"tags__": ["a"], "__": ["b"]}, {"tags": "a", "": "b"}),
    # New names are not compared: two fields named "tag" (a Python dict cannot show it).
    ({"tag": "t", "tag_": ["u"]}, bytes([36, 16, 17, 3]) + b"tag" + bytes([17, 1]) + b"t" + bytes([17, 3]) + b"tag"
     + bytes([17, 1]) + b"u"),
    ({"n_": {}, "m": []}, {"n_": {}, "m": []}),                 # neither an array nor a set
])
def test_collapse_plural_fields(fields, expected):
    entity = CONSTRUCT_ENTITY(P, [], fields)
    assert b(COLLAPSE_PLURAL_FIELDS(entity)) == bytes([44]) + TOK + (expected if isinstance(expected, bytes) else b(expected))


def test_collapse_plural_fields_keeps_identity():
    for entity, head in ((P(UID, tags_=["a"]), bytes([45]) + TOK + UID_BYTES),
                         (P("ada", tags_=["a"]), bytes([46]) + TOK + bytes([0, 17, 3]) + b"ada"),
                         (P(7, tags_=["a"]), bytes([46]) + TOK + bytes([0]) + int64(7))):
        assert b(COLLAPSE_PLURAL_FIELDS(entity)) == head + b({"tags": "a"})
    for entity in (P(), P(UID), P("ada")):
        assert b(COLLAPSE_PLURAL_FIELDS(entity)) == b(entity)


def test_drop_empty_plural_fields():
    d = {"a_": EMPTY_SET, "b_": {}, "c_": [], "d": EMPTY_SET, "e_": qel.Set1([1])}
    kept = {"c_": [], "d": EMPTY_SET, "e_": qel.Set1([1])}
    assert b(DROP_EMPTY_PLURAL_FIELDS(d)) == b(kept)
    assert b(DROP_EMPTY_PLURAL_FIELDS(TO_DICT3(d))) == b(kept)
    fields = {"a_": EMPTY_SET, "b": 1}
    # The head stays byte for byte, the UID marker of a local name included.
    for entity in (P(**fields), P(UID, **fields), P(qel.UID, "ada", **fields), P(7, **fields)):
        stored = b(entity)
        head = stored[:len(stored) - len(b(fields))]
        assert b(DROP_EMPTY_PLURAL_FIELDS(entity)) == head + b({"b": 1})


def test_collapse_plural_keys():
    assert b(COLLAPSE_PLURAL_KEYS({"a_": EMPTY_SET, "b": 1, "c_": [1]})) == b({"b": 1, "c_": [1]})
    for unchanged in (qel.Int64_(5), P(), P(UID), "text"):
        assert b(COLLAPSE_PLURAL_KEYS(unchanged)) == b(unchanged)
    for refused in ({"a_": qel.Set1([1])}, [1], qel.Set1([1]), P(a=1), P(UID, a=1), P("ada", a=1)):
        with pytest.raises(qel.PanicException, match="^not yet implemented$"):
            COLLAPSE_PLURAL_KEYS(refused)
