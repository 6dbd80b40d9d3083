"""Records: entities with fields, built from Python, read by key, method and attribute, printed."""
import pytest

import qel

ET = qel.EntityType_("0102030405")
U = "🍃-43657436a67864532541"
U_BYTES = bytes.fromhex("43657436a67864532541")
b = qel.as_bytes_for_real_no_shenanigans


def record():
    return qel.EntityUidFields_(ET, U, {"name": "Ada", "city": "Oslo"})


def test_layouts_of_the_three_records():
    assert qel.EntityUnidentifiedFields_(ET, {}).to_bytes() == bytes([44, 1, 2, 3, 4, 5, 36, 0])
    assert qel.EntityUidFields_(ET, U, {}).to_bytes() == bytes([45, 1, 2, 3, 4, 5]) + U_BYTES + bytes([36, 0])
    assert qel.EntityLocalNameFields_(ET, "ada", {"a": "b"}).to_bytes() == (
        bytes([46, 1, 2, 3, 4, 5, 0, 17, 3]) + b"ada" + bytes([36, 6, 17, 1, 97, 17, 1, 98]))
    # An integer name, keyword arguments, and a Dict2_ object kept in its own form.
    by_int = qel.EntityLocalNameFields_(entity_type=ET, local_name=7, fields=qel.Dict2_({"a": 1}))
    assert by_int.to_bytes()[6:8] == bytes([0, 10]) and by_int.to_bytes()[12] == 37
    assert by_int._local_name() == 7 and by_int.size() == len(by_int.to_bytes())


PLURAL = "Key ending with '_' must have a Set, Array, or SymbolicExpression as value: key="


@pytest.mark.parametrize("build, message", [
    (lambda: qel.EntityUnidentifiedFields_(ET, {"tags_": "x"}), PLURAL + "StringShort('tags_'), value=StringShort('x')"),
    (lambda: qel.EntityUnidentifiedFields_(ET, {"_": 1}), PLURAL + "StringShort('_'), value=Int32(1)"),
    (lambda: qel.EntityUnidentifiedFields_(ET, {1: "x"}), "Field names must be strings"),
    # The fields rule is checked before the identity.
    (lambda: qel.EntityUidFields_(ET, "bad", {1: "x"}), "Field names must be strings"),
    (lambda: qel.EntityLocalNameFields_(ET, 1.5, {1: "x"}), "Field names must be strings"),
    (lambda: qel.EntityUidFields_(ET, U[2:], {}), "Invalid format: UID must start with the emoji '🍃'"),
    (lambda: qel.EntityLocalNameFields_(ET, 1.5, {}), "Local name must be a String or an Int"),
    (lambda: qel.EntityUnidentifiedFields_(ET, [("a", 1)]), "The input value is not a Dict."),
    (lambda: qel.EntityUnidentifiedFields_(ET, 5), "The input value is not a Dict."),
])
def test_constructors_refuse_bad_fields_and_identities(build, message):
    with pytest.raises(ValueError) as refused:
        build()
    assert str(refused.value) == message


def test_plural_keys_holding_collections_pass():
    for value in ([1], {1}):
        assert qel.EntityUnidentifiedFields_(ET, {"tags_": value, "tags": "x", "": 1}).keys() == ["tags_", "tags", ""]


def test_arguments_of_the_wrong_kind_are_type_errors():
    with pytest.raises(TypeError):
        qel.EntityUnidentifiedFields_("ET", {})
    with pytest.raises(TypeError):
        qel.EntityUidFields_(ET, 5, {})


def test_reading_fields_by_key_and_method():
    e = record()
    assert e.keys() == ["name", "city"] and str({**e}["city"]) == "Oslo"
    assert isinstance(e["name"], qel.StringShort_) and str(e["name"]) == "Ada"
    for key, shown in (("zz", "'zz'"), (5, "5")):
        with pytest.raises(KeyError) as missing:
            e[key]
        assert missing.value.args == ("Key " + shown + " not found",)
    assert e._to_EntityUid() == qel.EntityUid_(ET, U) and e._uid() == U
    assert e._entity_type() == ET
    key = e._keys()._next_for_patching_()
    assert isinstance(key, qel.StringShort_) and str(key) == "name"
    items = e._items()
    assert tuple(map(str, items._next_for_patching_())) == ("name", "Ada")
    assert str(e._values()._next_for_patching_()) == "Ada"
    # Two pairs under one key: the first wins, and keys lists both.
    twice = qel.EntityUnidentifiedFields_(ET, qel.Dict1_([("a", 1), ("a", 2)]))
    assert twice["a"] == 1 and twice.keys() == ["a", "a"] and twice.a == 1


def test_printed_forms():
    assert repr(record()) == "ET('0102030405')('" + U + "', name='Ada', city='Oslo')"
    assert repr(qel.EntityUnidentifiedFields_(ET, {})) == "ET('0102030405')()"
    assert repr(qel.EntityUidFields_(ET, U, {})) == "ET('0102030405')('" + U + "', )"
    assert repr(qel.EntityLocalNameFields_(ET, "Ada", {})) == "ET('0102030405')('Ada', )"
    event = qel.EntityType_("b4e859daed")
    long = qel.EntityUnidentifiedFields_(event, {"name": "x" * 60, "n": 1})
    assert repr(long) == "ET.Event(\n  name='" + "x" * 60 + "',\n  n=1\n)"


def test_attribute_hook_of_the_records():
    e = record()
    assert str(e.name) == "Ada"
    missing = e.zip
    assert ("Field 'zip' not found in " + repr(e)).encode() in b(missing)
    assert b(e.tags_) == bytes([96, 0])
    assert b(e.city_) == bytes([96, 6, 17, 4]) + b"Oslo"
    assert callable(e.keys) and callable(e._uid)
    assert getattr(e, "__array__", None) is None
    with pytest.raises(KeyError):
        e._ipython_canary_method_should_not_exist_
    listed = qel.EntityUnidentifiedFields_(ET, {"tags_": [1, 2]})
    assert b(listed.tags_) == b([1, 2])


def test_printing_the_uid_marker_and_nested_records():
    fields = qel.as_bytes_for_real_no_shenanigans({"name": "Ada"})
    marked = qel.EntityLocalNameFields_.from_bytes(bytes([46, 1, 2, 3, 4, 5, 1, 7, 0]) + fields)
    assert repr(marked) == "ET('0102030405')(UID, name='Ada')"
    # An inner record that fits on its own line stays on it inside a parent laid out over lines.
    inner = qel.EntityUnidentifiedFields_(ET, {"name": "Ada Lovelace", "city": "London", "street": "St James Sq 12"})
    outer = qel.EntityUnidentifiedFields_(ET, {"customer": inner, "status": "open", "note": "x" * 10})
    assert repr(outer) == ("ET('0102030405')(\n  customer=" + repr(inner) + ",\n  status='open',\n  note='"
                           + "x" * 10 + "'\n)")
    assert "\n" not in repr(inner)
