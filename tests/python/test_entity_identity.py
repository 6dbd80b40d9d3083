"""Entity types, the entities without fields, and what every identity class shares."""
import pytest

import qel

ET = qel.EntityType_("0102030405")
U = "🍃-43657436a67864532541"
U_BYTES = bytes.fromhex("43657436a67864532541")
ENTITY_HEAD = bytes([1, 2, 3, 4, 5])
EMPTY_DICT = qel.as_bytes_for_real_no_shenanigans({})


def uid_entity():
    return qel.EntityUid_(ET, "🍃-43657436A67864532541")


def test_entity_types_from_hex_print_hash_and_negate():
    assert repr(ET) == "ET('0102030405')" and ET.to_bytes() == bytes([30]) + ENTITY_HEAD
    assert hash(ET) == -990056911286164578
    event = qel.EntityType_("b4e859daed")
    assert repr(event) == "ET.Event" and event.low_level_repr() == "ET('b4e859daed')"
    minus = -ET
    assert type(minus) is qel.MinusEntityType_ and minus.size() == 8
    assert minus.to_bytes() == bytes([84, 4, 30]) + ENTITY_HEAD
    assert repr(minus) == "-ET('0102030405')" and minus.entity_type() == ET
    complement = ~ET
    assert type(complement) is qel.ComplementType_ and complement.to_bytes() == bytes([70, 4, 30]) + ENTITY_HEAD


@pytest.mark.parametrize("text", ["01020304A5", "010203040", "01020304050", "01020304g5", "", "🍃-0102030"])
def test_entity_type_text_must_be_ten_lowercase_hex_digits(text):
    with pytest.raises(ValueError, match="^EntityType hexadecimal encoding must contain exactly 10 lowercase "
                                         "hexadecimal characters$"):
        qel.EntityType_(text)


def test_the_three_forms_without_fields():
    u = uid_entity()
    assert u.to_bytes() == bytes([33]) + ENTITY_HEAD + U_BYTES and u.size() == 16
    assert u._uid() == U and u._entity_type() == ET
    assert repr(u) == "ET('0102030405')('" + U + "')"
    assert qel.EntityUid_(ET, U[2:]) == u and qel.EntityUid_(entity_type=ET, uid=U) == u

    nobody = qel.EntityUnidentified_(ET)
    assert repr(nobody) == "ET('0102030405')()" and nobody.to_bytes() == bytes([35]) + ENTITY_HEAD
    assert nobody._entity_type() == ET

    named = qel.EntityLocalName_(ET, "Not Snake")
    assert named.to_bytes() == bytes([32, 1, 2, 3, 4, 5, 0, 17, 9]) + b"Not Snake"
    assert repr(named) == "ET('0102030405')('Not Snake')" and named._local_name() == "Not Snake"
    numbered = qel.EntityLocalName_(ET, 7)
    assert repr(numbered) == "ET('0102030405')(7)" and numbered._local_name() == 7
    assert numbered.size() == 7 + len(qel.as_bytes_for_real_no_shenanigans(7))
    assert numbered._entity_type() == ET


@pytest.mark.parametrize("uid", ["4365743", "🧊-43657436a67864532541", "43657436a6786453254g", "🍃-43657436a6786453254"])
def test_bad_uids_are_refused(uid):
    with pytest.raises(ValueError, match="^InvalidUID: "):
        qel.EntityUid_(ET, uid)


@pytest.mark.parametrize("name", [1.5, [1, 2], None])
def test_local_names_are_strings_or_integers(name):
    with pytest.raises(ValueError, match="^Local name must be a String or an Int$"):
        qel.EntityLocalName_(ET, name)


@pytest.mark.parametrize("build, error", [
    (lambda: qel.EntityUid_("0102030405", U), TypeError),
    (lambda: qel.EntityUid_(ET, 5), TypeError),
    (lambda: qel.EntityUnidentified_(), TypeError),
    (lambda: qel.EntityType_(b"0102030405"), TypeError),
])
def test_arguments_of_the_wrong_kind_are_type_errors(build, error):
    with pytest.raises(error):
        build()


def test_classes_are_final_builtins_with_their_signatures():
    assert qel.EntityUid_.__module__ == "builtins" and qel.EntityUid_.__qualname__ == "EntityUid_"
    assert qel.EntityUid_.__text_signature__ == "(entity_type, uid)"
    assert qel.EntityType_.__text_signature__ == "(encoding)"
    assert qel.EntityLocalName_.__text_signature__ == "(entity_type, local_name)"
    assert qel.EntityUid_._entity_type.__doc__ == (
        "Fields for this atom type can be accessed via x.field_name.\n"
        "Actual methods start with an underscore for these types to avoid ambiguity.")
    assert qel.MerkleHash_.__doc__ is None and qel.MinusEntityType_.__doc__ is None
    for cls in (qel.EntityUid_, qel.EntityType_, qel.MerkleHash_, qel.RelationInstance_):
        with pytest.raises(TypeError):
            type("Sub", (cls,), {})
    u = uid_entity()
    with pytest.raises(AttributeError):
        u.x = 1
    with pytest.raises(AttributeError):
        ET.x = 1
    assert type(u) is qel.EntityUid_


@pytest.mark.parametrize("cls", [qel.MerkleHash_, qel.QelValueHash_, qel.MinusEntityType_, qel.PlusEntityUidInstance_,
                                 qel.MinusEntityUidInstance_, qel.PlusEntityUidInstanceFields_,
                                 qel.PlusEntityLocalNameInstance_, qel.MinusEntityLocalNameInstance_,
                                 qel.PlusEntityLocalNameInstanceFields_, qel.MinusRefinedEntityType_])
def test_classes_without_constructor(cls):
    with pytest.raises(TypeError, match="^No constructor defined for " + cls.__name__ + "$"):
        cls()


def test_comparison_by_bytes_and_by_meaning():
    u = uid_entity()
    assert (ET == 5) is False and (ET != 5) is True and (ET == "x") is False and (ET == u) is False
    assert ET == qel.EntityType_.from_bytes(ET.to_bytes()) and hash(ET) == hash(qel.EntityType_("0102030405"))
    assert ET != qel.EntityType_("0102030406")
    for x in (ET, u, -ET, qel.EntityUnidentified_(ET)):
        with pytest.raises(TypeError):
            x < x
    # A field-less entity equals the same entity with an empty fields dict, not one with fields.
    with_no_fields = qel.EntityUidFields_.from_bytes(bytes([45]) + u.to_bytes()[1:] + EMPTY_DICT)
    with_a_field = qel.EntityUidFields_.from_bytes(
        bytes([45]) + u.to_bytes()[1:] + qel.as_bytes_for_real_no_shenanigans({"a": 1}))
    assert u == with_no_fields and u != with_a_field and hash(u) != hash(with_no_fields)
    # A wrapper compares by bytes with its own class only.
    plus = qel.PlusEntityUidInstance_.from_bytes(bytes([84, 16]) + u.to_bytes())
    assert repr(plus) == "+" + repr(u) and (plus == u) is False and (u == plus) is False
    assert repr(qel.MinusEntityUidInstance_.from_bytes(bytes([84, 2]) + u.to_bytes())) == "-" + repr(u)
    assert {u: 1}[qel.EntityUid_.from_bytes(u.to_bytes())] == 1
    with pytest.raises(qel.PanicException):
        u == object()


def test_from_bytes_round_trips_and_ignores_trailing_bytes():
    u = uid_entity()
    named = qel.EntityLocalName_(ET, "x")
    for x in (ET, -ET, u, named, qel.EntityUnidentified_(ET)):
        again = type(x).from_bytes(x.to_bytes() + b"abcd")
        assert again == x and again.to_bytes() == x.to_bytes() and len(x.to_bytes()) == x.size()
    assert qel.EntityUid_.from_bytes(x=u.to_bytes()) == u
    assert u.to_bytes() is not u.to_bytes()


@pytest.mark.parametrize("cls, data", [
    (qel.EntityUid_, (bytes([33]) + ENTITY_HEAD + U_BYTES)[:10]),
    (qel.EntityUid_, bytes([35]) + ENTITY_HEAD + U_BYTES),
    (qel.EntityType_, bytes([30, 1, 2])),
    (qel.MinusEntityType_, bytes([84, 4, 35]) + ENTITY_HEAD),
    (qel.PlusEntityUidInstance_, bytes([84, 16, 35]) + ENTITY_HEAD + U_BYTES + bytes(2)),
    # A local name that is neither a string nor an integer, or nil without the UID marker.
    (qel.EntityLocalName_, bytes([32]) + ENTITY_HEAD + bytes([0]) + qel.as_bytes_for_real_no_shenanigans(1.5)),
    (qel.EntityLocalName_, bytes([32]) + ENTITY_HEAD + bytes([0, 7, 0])),
    (qel.EntityLocalName_, bytes([32]) + ENTITY_HEAD + bytes([0])),
    (qel.MinusEntityLocalNameInstance_, bytes([84, 3, 32]) + ENTITY_HEAD + bytes([0, 7, 0])),
    # Fields that are no dict, metadata that is neither nil nor a dict.
    (qel.EntityUidFields_, bytes([45]) + ENTITY_HEAD + U_BYTES + qel.as_bytes_for_real_no_shenanigans([1])),
    (qel.EntityUnidentifiedFields_, bytes([44]) + ENTITY_HEAD + qel.as_bytes_for_real_no_shenanigans(5)),
    (qel.EntitySnapshotFields_, bytes([89, 1]) + ENTITY_HEAD + (35 + 2 + 2).to_bytes(6, "little") + bytes(22)
     + qel.as_bytes_for_real_no_shenanigans(True) + EMPTY_DICT),
    (qel.EntitySnapshotFields_, bytes([89, 1]) + ENTITY_HEAD + (35 + 2).to_bytes(6, "little") + bytes(22) + bytes([7, 0])),
])
def test_from_bytes_refuses_what_readers_could_not_trust(cls, data):
    with pytest.raises(ValueError):
        cls.from_bytes(data)


def test_from_bytes_accepts_the_uid_marker_and_snapshot_metadata():
    marked = qel.EntityLocalName_.from_bytes(bytes([32]) + ENTITY_HEAD + bytes([1, 7, 0]))
    assert repr(marked) == "ET('0102030405')(UID)"
    snapshot = bytes([89, 1]) + ENTITY_HEAD + (35 + 2 + 2).to_bytes(6, "little") + bytes(22) + bytes([7, 0]) + EMPTY_DICT
    assert qel.EntitySnapshotFields_.from_bytes(snapshot + b"xyz").to_bytes() == snapshot
    assert qel.EntitySnapshotFields_.from_bytes(snapshot).size() == 39


@pytest.mark.parametrize("data", [bytearray(bytes([30]) + ENTITY_HEAD), memoryview(bytes([30]) + ENTITY_HEAD),
                                  "0102030405"])
def test_from_bytes_takes_bytes_only(data):
    with pytest.raises(TypeError):
        qel.EntityType_.from_bytes(data)


def test_attribute_hook_of_the_entities_without_fields():
    u = uid_entity()
    for x in (u, qel.EntityUnidentified_(ET), qel.EntityLocalName_(ET, "x")):
        tags = x.tags_
        assert isinstance(tags, qel.Set1_) and qel.as_bytes_for_real_no_shenanigans(tags) == bytes([96, 0])
        with pytest.raises(KeyError) as missing:
            x.name
        assert missing.value.args == ("Entity " + repr(x) + " has no field 'name'",)
        assert isinstance(missing.value, AttributeError)
        # The interpreter's protocols and attribute tests get the usual answers.
        assert hasattr(x, "name") is False and getattr(x, "name", 3) == 3
        assert getattr(x, "__array__", None) is None and not hasattr(x, "__len__x__")
        for name in ("_", "_ipython_canary_method_should_not_exist_"):
            with pytest.raises(KeyError):
                getattr(x, name)
    assert u._uid() == U and callable(u._entity_type)
    # The other classes have no hook.
    with pytest.raises(AttributeError) as ordinary:
        ET.tags_
    assert not isinstance(ordinary.value, KeyError)


SNAPSHOT_FIELDS = bytes([89, 1]) + ENTITY_HEAD + (39).to_bytes(6, "little") + bytes(22) + bytes([7, 0]) + EMPTY_DICT
LOCAL_NAME = bytes([32]) + ENTITY_HEAD + bytes([0, 17, 1]) + b"x"


@pytest.mark.parametrize("cls, encoding", [
    (qel.MerkleHash_, bytes([87]) + bytes(6) + bytes(range(32))),
    (qel.QelValueHash_, bytes([86]) + bytes(6) + bytes(range(32))),
    (qel.EntitySnapshot_, bytes([34]) + ENTITY_HEAD + bytes(range(22))),
    (qel.EntitySnapshotFields_, SNAPSHOT_FIELDS),
    (qel.EntitySnapshotPartialFields_, bytes([89, 2]) + SNAPSHOT_FIELDS[2:]),
    (qel.PlusEntityLocalNameInstance_, bytes([84, 18]) + LOCAL_NAME),
    (qel.PlusEntityLocalNameInstanceFields_, bytes([84, 19, 46]) + LOCAL_NAME[1:] + EMPTY_DICT),
    (qel.PlusEntityUidInstanceFields_, bytes([84, 17, 45]) + ENTITY_HEAD + U_BYTES + EMPTY_DICT),
    (qel.RelationType_, bytes([31]) + ENTITY_HEAD),
])
def test_every_class_reads_back_its_own_encoding(cls, encoding):
    x = cls.from_bytes(encoding + b"tail")
    assert type(x) is cls and x.to_bytes() == encoding and x.size() == len(encoding)
    again = cls.from_bytes(encoding)
    assert x == again and hash(x) == hash(again)
    with pytest.raises(TypeError):
        x < again
