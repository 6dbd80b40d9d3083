import pytest

import qel

b = qel.as_bytes_for_real_no_shenanigans
v = qel.bytes_to_qel_value_


def op(h):
    return qel.QelOpEmptyUID_("🧊-" + h + "-547665765756754367657671")


INSERT = op("8f0903a90d3f1dc4974a")
TO_DICT3 = op("9a0d50af9175ca2d38b9")
P = qel.EntityType.Person
TOK = b(P)[1:]
UID_BYTES = bytes.fromhex("0123456789abcdef0123")
NAME = bytes([1]) + b(qel.to_qel_value("bob"))   # marker byte 1, then the name

# The six plain entity forms by their bytes: header, then what lies between it and the fields.
FIELDLESS = {
    "unidentified": (35, 44, TOK),
    "uid": (33, 45, TOK + UID_BYTES),
    "local name": (32, 46, TOK + NAME),
}


def medium(text):
    return qel.StringMedium_(text)


def test_one_pair_replaces_in_place_with_the_argument_key_and_appends_new_keys():
    d = qel.Dict1_([(medium("a"), 1), ("b", 2)])
    # The replaced entry keeps its position but takes the key as given (the short string form).
    assert b(INSERT(d, "a", 5)) == b(qel.Dict1_([("a", 5), ("b", 2)]))
    assert b(INSERT(d, "c", 3)) == b(qel.Dict1_([(medium("a"), 1), ("b", 2), ("c", 3)]))
    assert b(INSERT({}, "a", 1)) == b(qel.Dict1_([("a", 1)]))


def test_dict_into_dict_keeps_the_stored_key_and_appends_the_rest_in_order():
    d = qel.Dict1_([(medium("a"), 1), ("b", 2)])
    got = INSERT(d, {"z": 0, "a": 9, "y": 8})
    assert b(got) == b(qel.Dict1_([(medium("a"), 9), ("b", 2), ("z", 0), ("y", 8)]))
    # Nothing to insert: the pairs rebuilt, a hashed dict into the contiguous form.
    assert b(INSERT(d, {})) == b(d)
    d3 = TO_DICT3({"a": 1, "b": 2})
    assert b(INSERT(d3, {})) == b(qel.Dict1_([("a", 1), ("b", 2)]))
    # A hashed dict of keys and values is asked with its own lookup.
    assert b(INSERT({"a": 1, "c": 3}, TO_DICT3({"a": 2}))) == b(qel.Dict1_([("a", 2), ("c", 3)]))


def test_result_form_follows_the_payload_size():
    small = INSERT({}, "k", "x" * 200)
    assert b(small)[0] == 36
    big = INSERT({"k": "x" * 200}, "l", "y" * 60)
    assert b(big)[0] == 37


def lookups(d3, keys):
    # Asks the hashed dict's own lookup for each key: a dict-into-dict with the Dict3 second.
    return b(INSERT(qel.to_qel_value({k: None for k in keys}), d3))


def test_into_a_hashed_dict_stays_hashed_and_every_key_is_found():
    d3 = TO_DICT3({"a": 1}, qel.UInt8_(3), qel.UInt8_(1), qel.UInt64_(0))   # eight slots
    r = INSERT(d3, "b", 2)
    assert isinstance(r, qel.Dict3_)
    # Patched where it lies: the old bytes grow by the new pair alone.
    assert len(b(r)) == len(b(d3)) + len(b(qel.to_qel_value("b"))) + len(b(qel.to_qel_value(2)))
    assert lookups(r, ["a", "b"]) == b(qel.Dict1_([("a", 1), ("b", 2)]))
    # A key already present takes the new value; the lookup finds it, not the old one.
    r = INSERT(r, "a", 9)
    assert isinstance(r, qel.Dict3_)
    assert lookups(r, ["a", "b"]) == b(qel.Dict1_([("a", 9), ("b", 2)]))
    assert r.length() == 2
    # Past the room of its lookup list the dict is rebuilt larger; nothing is lost.
    expected = [("a", 9), ("b", 2)]
    for i in range(40):
        r = INSERT(r, f"k{i}", i)
        expected.append((f"k{i}", i))
    assert isinstance(r, qel.Dict3_)
    assert r.length() == 42
    assert lookups(r, [k for k, _ in expected]) == b(qel.to_qel_value(dict(expected)))
    # The input is never changed.
    assert lookups(d3, ["a"]) == b(qel.Dict1_([("a", 1)]))


def test_set_keeps_a_present_element_and_appends_a_new_one():
    s = qel.to_qel_value({1, 2})
    assert INSERT(s, 2) is not None and b(INSERT(s, 2)) == b(s)
    grown = INSERT(s, 3)
    assert b(grown)[2:] == b(s)[2:] + b(qel.to_qel_value(3))


@pytest.mark.parametrize("form", list(FIELDLESS))
def test_fields_into_fieldless_entities_keep_their_identity_bytes(form):
    header, fields_header, identity = FIELDLESS[form]
    ent = v(bytes([header]) + identity)
    assert b(INSERT(ent, "a", 1)) == bytes([fields_header]) + identity + b(qel.Dict1_([("a", 1)]))
    assert b(INSERT(ent, {})) == bytes([fields_header]) + identity + b(qel.Dict1_([]))
    with_fields = v(bytes([fields_header]) + identity + b(qel.Dict1_([("a", 1), ("b", 2)])))
    assert b(INSERT(with_fields, "a", 7)) == bytes([fields_header]) + identity + b(qel.Dict1_([("a", 7), ("b", 2)]))
    assert b(INSERT(with_fields, {"c": 3, "b": 0})) == \
        bytes([fields_header]) + identity + b(qel.Dict1_([("a", 1), ("b", 0), ("c", 3)]))
    for target in (ent, with_fields):
        with pytest.raises(qel.PanicException) as info:
            INSERT(target, {"ok": 1, 1: 2})
        assert str(info.value) == \
            "💥 in EntityUnidentifiedFields_ | insert({key1: val1, ...}): all keys must be strings"


def test_an_integer_local_name_is_kept_byte_for_byte():
    identity = TOK + bytes([0]) + b(qel.Int64_(5))
    ent = v(bytes([32]) + identity)
    assert b(INSERT(ent, "a", 1)) == bytes([46]) + identity + b(qel.Dict1_([("a", 1)]))
