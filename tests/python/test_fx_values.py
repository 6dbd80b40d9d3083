import pytest

import qel

UID = "🍃-" + "ab" * 10


@pytest.fixture
def S():
    return qel.FXType_.new("Sleep")


def test_fx_type_bytes_text_equality_and_hash(S):
    other = qel.FXType_.new("Sleep")
    assert S == other and hash(S) == hash(other)
    assert S != qel.FXType_.new("Event")
    assert S.size() == 6 and S.to_bytes()[0] == 63
    assert repr(S) == "FX.Sleep"
    assert qel.FXType_.from_bytes(S.to_bytes() + b"xyz") == S
    assert (~S).to_bytes() == bytes([70, 4]) + S.to_bytes()
    with pytest.raises(ValueError):
        qel.FXType_.from_bytes(b"\x3e" + S.to_bytes()[1:])
    # Effect types share their token with the entity type of the same name.
    assert S.to_bytes()[1:] == qel.EntityType_(S.to_bytes()[1:].hex()).to_bytes()[1:]


def test_call_builds_instances_with_and_without_identity(S):
    plain = S()
    assert plain.to_bytes() == bytes([69, 35]) + S.to_bytes()[1:]
    assert plain.size() == 7 and plain.uid() is None
    known = S(UID)
    assert known.size() == 17 and known.uid() == UID
    assert qel.FXInstance_.new_from_entity(known.extract_entity()).size() == 17
    assert repr(known) == f"FX.Sleep('{UID}')"
    with_fields = S(UID, a=1)
    assert with_fields.uid() == UID and with_fields.get("a") == 1
    assert plain.entity_type().to_bytes() == bytes([30]) + S.to_bytes()[1:]


def test_fields_text_get_attribute_and_equality_by_meaning(S):
    assert S(a=1, b=2) == S(b=2, a=1)
    assert S(a=1, b=2) != S(a=1, b=3)
    assert S(a=1) != qel.FXType_.new("Event")(a=1)
    assert S(a=1) != S(UID, a=1)
    assert repr(S(a=1)) == "FX.Sleep(a=1)"
    inst = S(a=1, b="x")
    assert inst.get("a") == 1 and inst.b == "x"
    assert S(a=1).get("b") is None and S().get("a") is None
    missing = S(a=1).b
    assert not missing
    assert missing.what == "Field 'b' not found in ET.Sleep(a=1)"
    with pytest.raises(TypeError):
        S(a=1).get(5)


def test_equal_instances_hash_equal_and_share_a_set_entry(S):
    a, b = S(a=1, b=2), S(b=2, a=1)
    assert a.to_bytes() != b.to_bytes()
    assert hash(a) == hash(b)
    assert len({a, b}) == 1
    assert hash(S(a=1)) != hash(S(c=1))


@pytest.mark.parametrize(
    "args, kwargs, message",
    [
        ((1, 2), {}, "FX.TYPENAME can only be called with a UID as a single positional argument. "
                     "It was called with multiple positional arguments."),
        ((1, 2), {"x__": [1]}, "FX.TYPENAME can only be called"),
        ((), {"x__": [1]}, "Invalid field name 'x__': field names can have at most one trailing underscore"),
        ((), {"x_": 5}, "Field 'x_' ends with '_' but has invalid value type."),
        ((), {"x_": {"k": 1}}, "Field 'x_' ends with '_' but has non-empty Dict value."),
        ((1.5,), {}, "Invalid argument type for 'construct_entity' QelOp"),
        (("Not Snake",), {}, "string argument for 'construct_entity' QelOp must be a valid platonic UID"),
        (("🗿-" + "ab" * 32,), {}, "FX constructor did not produce an Entity"),
    ],
)
def test_call_refusals(S, args, kwargs, message):
    with pytest.raises(ValueError) as info:
        S(*args, **kwargs)
    assert message in str(info.value)


def test_underscore_fields_hold_collections(S):
    empty = S(x_={})
    assert empty.extract_entity().to_bytes()[-6:] == bytes([17, 2, 120, 95, 96, 0])
    assert S(x_=[1, 2]).get("x_") == S(x_=[1, 2]).get("x_") and S(x_=[1, 2]).get("x_").size() > 1


def test_local_name_identity(S):
    named = S("my_sleep", a=1)
    assert repr(named).startswith("FX.Sleep(") and named.get("a") == 1 and named.uid() is None


def test_subscript_builds_refined_types(S):
    assert S[...].to_bytes() == bytes([66, 11]) + S.to_bytes()[1:] + bytes([1, 40, 0])
    closed = S["a": qel.Int]
    assert closed.to_bytes()[7] == 0
    assert S["a": qel.Int, ...].to_bytes()[7] == 1
    assert S["a": qel.Int, ..., ...].to_bytes()[7] == 1
    assert S[()].to_bytes()[7] == 0
    form = ("arguments to FX.Foo[ARGS] must be of the form FX.Foo['field1': Int, 'field2': Float, ...]. "
            "The last element can be '...' to indicate an open-ended type.")
    for key in [(..., slice("a", qel.Int)), "a", 5]:
        with pytest.raises(ValueError) as info:
            S[key]
        assert str(info.value) == form


def test_new_from_entity_and_from_bytes(S):
    with pytest.raises(ValueError) as info:
        qel.FXInstance_.new_from_entity(5)
    assert str(info.value) == "FXInstance constructor 'new_from_entity' requires an Entity-like object as input"
    inst = S(UID, a=[1, 2])
    again = qel.FXInstance_.from_bytes(inst.to_bytes())
    assert again == inst and again.to_bytes() == inst.to_bytes()
    for bad in [inst.to_bytes()[:-1], inst.to_bytes() + b"\0", bytes([69, 1, 2])]:
        with pytest.raises(ValueError):
            qel.FXInstance_.from_bytes(bad)


def test_wrapped_snapshot_gives_its_snapshot_uid(S):
    snap_uid = "🧊-43657436a67864532541-76485123054b8734ba43f932"
    et = qel.EntityType_(S.to_bytes()[1:].hex())
    inst = qel.FXInstance_.new_from_entity(qel.EntitySnapshot_(et, snap_uid))
    assert inst.size() == 29 and inst.uid() == snap_uid
    assert repr(inst) == f"FX.Sleep('{snap_uid}')"
