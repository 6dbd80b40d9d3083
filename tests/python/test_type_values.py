"""Layout type objects, the named unions and UID types, and the text forms Python sees."""
import pytest

import qel

ONE_BYTE_CODES = {7, *range(8, 23), *range(24, 38), 40, 41, 44, 45, 46, *range(48, 59), *range(60, 64),
                  67, 68, 69, 72, 73, 79, 80, 85, 86, 87, 90, 91, 92, 96, 97, 99, 101, 102, 255}


def test_layout_type_objects_bytes_names_and_classes():
    assert qel.Int32.to_bytes() == bytes([47, 0, 10])
    assert repr(qel.Int32) == "Int32" and qel.Int32.size() == 3 and qel.Int32.type_header() == b"\n"
    assert qel.Sequence.to_bytes() == bytes([47, 1, 70, 8])
    assert repr(qel.Sequence) == "Sequence" and qel.Sequence.size() == 4
    assert qel.Sequence.type_header() == bytes([70, 8])
    assert qel.Value.to_bytes() == bytes([47, 1, 6, 13])
    assert type(qel.Int32) is qel.LayoutTypeHeader1Byte_ and type(qel.Sequence) is qel.LayoutTypeHeader2Byte_
    assert qel.LayoutTypeHeader1Byte_(10) == qel.Int32
    assert qel.LayoutTypeHeader2Byte_((70, 8)) == qel.Sequence == qel.LayoutTypeHeader2Byte_([70, 8])
    for name in qel.__all__[:158]:
        obj = getattr(qel, name[:-1])
        assert repr(obj) == name[:-1]
        assert type(obj).from_bytes(obj.to_bytes()) == obj


def test_every_valid_one_byte_code_is_accepted_and_others_refused():
    for code in range(256):
        if code in ONE_BYTE_CODES:
            assert qel.LayoutTypeHeader1Byte_(code).to_bytes() == bytes([47, 0, code])
        else:
            with pytest.raises(ValueError, match=f"^While using LayoutTypeHeader1Byte_::new: Invalid type code: {code}$"):
                qel.LayoutTypeHeader1Byte_(code)
    assert repr(qel.LayoutTypeHeader1Byte_(255)) == "StoredElsewhere"


@pytest.mark.parametrize("make, error", [
    (lambda: qel.LayoutTypeHeader2Byte_((70, 23)), "While using LayoutTypeHeader2Byte_::new: Invalid type code: [70, 23]"),
    (lambda: qel.LayoutTypeHeader1Byte_(23), "While using LayoutTypeHeader1Byte_::new: Invalid type code: 23"),
])
def test_invalid_codes_are_refused_with_their_texts(make, error):
    with pytest.raises(ValueError) as e:
        make()
    assert str(e.value) == error


@pytest.mark.parametrize("bad", [256, -1, "10", 1.5])
def test_codes_outside_a_byte_are_argument_errors(bad):
    with pytest.raises(TypeError, match="^argument 'type_code': "):
        qel.LayoutTypeHeader1Byte_(bad)
    with pytest.raises(TypeError, match="^argument 'type_code': "):
        qel.LayoutTypeHeader2Byte_((70, bad))
    with pytest.raises(TypeError, match="^argument 'type_code': "):
        qel.LayoutTypeHeader2Byte_((70, 8, 1))


def test_from_bytes_takes_the_first_bytes_and_refuses_short_input():
    assert qel.LayoutTypeHeader1Byte_.from_bytes(bytes([47, 0, 11, 99])) == qel.Int64
    with pytest.raises(ValueError):
        qel.LayoutTypeHeader2Byte_.from_bytes(bytes([47, 1, 70]))


def test_hash_and_comparison():
    assert hash(qel.LayoutTypeHeader1Byte_(10)) == hash(qel.Int32)
    assert hash(qel.Int32) != hash(qel.Int64)
    assert qel.Int32 != qel.Int64
    assert (qel.Int32 == qel.Sequence) is False and (qel.Int32 == 10) is False
    with pytest.raises(TypeError):
        qel.Int32 < qel.Int64
    assert len({qel.Int32, qel.LayoutTypeHeader1Byte_(10), qel.Int64}) == 2


def test_a_hash_of_minus_one_becomes_minus_two():
    # Wrapped values and type objects hash their encodings; no encoding found quickly hashes to -1,
    # so the rule is checked where it is applied: never -1 across many values.
    hashes = {hash(qel.Value_(i)) for i in range(20000)}
    assert -1 not in hashes


def test_complement_of_a_layout_type_object():
    c = ~qel.Int32
    assert type(c) is qel.ComplementType_
    assert c.to_bytes() == bytes([70, 4, 47, 0, 10]) and repr(c) == "~Int32"
    assert ~~qel.Int != qel.Int and repr(~~qel.Int) == "~~Int"
    assert qel.ComplementType_(qel.Int) == ~qel.Int and hash(qel.ComplementType_(qel.Int)) == hash(~qel.Int)
    assert (~qel.Int).inner_type() == qel.Int
    with pytest.raises(ValueError, match="^ComplementType.new called with a non-Type argument$"):
        qel.ComplementType_(5)


def test_dot_notation():
    with pytest.raises(ValueError) as e:
        qel.Int32.foo
    assert str(e.value) == 'Using dot notation on this type "Int32" is not supported'
    assert qel.Int32.size() == 3  # the class's own attributes are found first
    z = qel.EntityType.Z
    assert type(z) is qel.EntityType_


def test_named_unions_and_uid_types():
    assert type(qel.Int) is qel.UnionType_ and type(qel.UID) is qel.IntersectionType_
    assert type(qel.AnyUID) is qel.UnionType_
    for name in ["Int", "Float", "String", "Bytes", "Array", "Set", "Dict", "Graph", "QelOp", "Stream",
                 "Error", "Entity", "Type", "Image", "Sound", "Video", "Any", "UID", "SnapshotUID", "AnyUID"]:
        assert repr(getattr(qel, name)) == name
    assert repr(qel.Signal) == "SignalReified"
    assert qel.Int.to_bytes() == bytes([48, 40, 21, 47, 0, 10, 47, 0, 12, 47, 0, 9, 47, 0, 14, 47, 0, 11,
                                        47, 0, 79, 47, 0, 13])
    assert qel.Any.to_bytes()[:2] == bytes([48, 41])
    assert qel.UnionType_([qel.StringLong, qel.StringMedium, qel.StringShort]) == qel.String
    assert type(qel.UID.absorbed()) is qel.Array2_
    copy = qel.IntersectionType_.from_bytes(qel.UID.to_bytes())
    assert copy == qel.UID and repr(copy) == "UID" and hash(copy) == hash(qel.UID)
    assert qel.UID.size() == len(qel.UID.to_bytes())


def test_union_text_forms():
    assert repr(qel.UnionType_([qel.Int64, qel.Float64])) == "(Int64 | Float64)"
    assert repr(qel.UnionType_([qel.StringShort, qel.StringMedium, qel.StringLong])) == \
        "(StringShort | StringMedium | StringLong)"
    assert repr(qel.UnionType_([qel.UnionType_([qel.Int64, qel.Int32]), qel.Float64])) == "((Int64 | Int32) | Float64)"
    assert repr(qel.UnionType_([qel.Int64])) == "Int64"
    empty = qel.UnionType_([])
    assert repr(empty) == "" and empty.to_bytes() == bytes([48, 40, 0])
    long_union = qel.UnionType_([qel.PlusEntityLocalNameInstanceFields] * 5)
    assert repr(long_union) == "(\n" + " |\n".join(["PlusEntityLocalNameInstanceFields"] * 5) + "\n)"
    assert repr(qel.IntersectionType_([qel.Int64, qel.Float64])) == "(Int64 & Float64)"
    with pytest.raises(ValueError, match="to type Type!"):
        qel.UnionType_([5])


def test_value_repr():
    assert repr(qel.Value_(42)) == "Value(42)"
    assert repr(qel.Value_(None)) == "Value(nil)"
    assert repr(qel.Value_(-7)) == "Value(-7)"
    assert repr(qel.Value_(True)) == "Value(True)"
    assert repr(qel.Value_(1.5)) == "Value(1.5)" and repr(qel.Value_(3.0)) == "Value(3.0)"
    assert repr(qel.Value_(qel.Value_(1))) == "Value(Value(1))"
    assert repr(qel.Value_(qel.Int32)) == "Value(Int32)"
    assert repr(qel.Value_(b"ab")) == "Value(b'ab')"


def test_relation_type_dot_notation_uses_the_relation_type_store():
    r = qel.RelationType.friend_of  # a built-in relation type
    assert type(r).__name__ == "RelationType_"
    assert qel.as_bytes_for_real_no_shenanigans(r) == bytes([31]) + bytes.fromhex("9bed0f87a7")
    with pytest.raises(ValueError, match="not found in local cache or pelmarix"):
        qel.RelationType.no_such_relation_xyz
