"""Snapshots of one stored state and entities named by a content hash."""
import pytest

import qel

ET = qel.EntityType_("0102030405")
E = qel.EntityType_("b4e859daed")
S = "🧊-43657436a67864532541-76485123054b8734ba43f932"
S_BYTES = bytes.fromhex(S[2:].replace("-", ""))
H = "🗿-" + "ab" * 32
b = qel.as_bytes_for_real_no_shenanigans


def test_layouts():
    head = bytes([1, 2, 3, 4, 5, 39, 0, 0, 0, 0, 0]) + S_BYTES + bytes([7, 0, 36, 0])
    assert qel.EntitySnapshotFields_(ET, S, None, {}).to_bytes() == bytes([89, 1]) + head
    assert qel.EntitySnapshotPartialFields_(ET, S, ...).to_bytes() == bytes([89, 2]) + head
    hashed = qel.EntityHashedPartialFields_(ET, H, ...)
    assert hashed.to_bytes() == bytes([89, 3, 1, 2, 3, 4, 5, 49, 0, 0, 0, 0, 0]) + bytes([0xab] * 32) + bytes([7, 0, 36, 0])
    snapshot = qel.EntitySnapshot_(ET, "🧊-" + S[2:].upper())
    assert snapshot.to_bytes() == bytes([34, 1, 2, 3, 4, 5]) + S_BYTES and snapshot._uid() == S


@pytest.mark.parametrize("args, kwargs, metadata, fields", [
    ((...,), {}, None, []),
    ((..., 5), {}, None, []),
    (({"m": 1}, ...), {}, {"m": 1}, []),
    ((None, ...), {}, None, []),
    ((...,), {"name": "Ada"}, None, ["name"]),
    ((), {"ellipsis_or_metadata": ..., "city": "Oslo"}, None, ["city"]),
])
def test_partial_constructor_ellipsis_rule(args, kwargs, metadata, fields):
    s = qel.EntitySnapshotPartialFields_(ET, S, *args, **kwargs)
    got = s._metadata()
    if metadata is None:
        assert isinstance(got, qel.Nil_)
    else:
        assert isinstance(got, qel.Dict1_) and got["m"] == 1
    assert [str(k) for k in iter_keys(s)] == fields


def iter_keys(s):
    # The fields dict's keys, read through the attribute hook's collection access.
    return [k for k in ("name", "city") if not isinstance(getattr(s, k), qel.ErrorWithoutUID_)]


@pytest.mark.parametrize("build, message", [
    (lambda: qel.EntitySnapshotPartialFields_(ET, S),
     "EntitySnapshotPartialFields_ requires '...' (Ellipsis) to indicate partial fields"),
    (lambda: qel.EntitySnapshotPartialFields_(ET, S, {"m": 1}),
     "EntitySnapshotPartialFields_ requires '...' (Ellipsis) to indicate partial fields"),
    (lambda: qel.EntityHashedPartialFields_(ET, H, None),
     "EntityHashedPartialFields_ requires '...' (Ellipsis) to indicate partial fields"),
    (lambda: qel.EntitySnapshotPartialFields_(ET, S, 5, ...), "metadata must be a Dict or None"),
    (lambda: qel.EntitySnapshotFields_(ET, S, [1], {}),
     "metadata must be a Dict or None"),
    # The fields rule comes before the identity.
    (lambda: qel.EntitySnapshotPartialFields_(ET, "bad", ..., tags_=1),
     "Key ending with '_' must have a Set, Array, or SymbolicExpression as value: key=StringShort('tags_'), "
     "value=Int32(1)"),
    (lambda: qel.EntityHashedPartialFields_(ET, "🗿-", ...), "Hash string must have 64 hex characters after 🗿-, got 0"),
    (lambda: qel.EntityHashedPartialFields_(ET, H[:-1], ...), "Hash string must have 64 hex characters after 🗿-, got 63"),
    (lambda: qel.EntityHashedPartialFields_(ET, H.upper(), ...),
     "Hash string must contain only lowercase hex characters (0-9, a-f)"),
    (lambda: qel.EntityHashedPartialFields_(ET, "🪨-" + "ab" * 32, ...), "Hash string must start with 🗿-"),
    (lambda: qel.EntityHashedPartialFields_(ET, "", ...), "Hash string must start with 🗿-"),
    (lambda: qel.EntitySnapshotFields_(ET, S, None, 5), "The input value is not a Dict."),
])
def test_constructor_refusals(build, message):
    with pytest.raises(ValueError) as refused:
        build()
    assert str(refused.value) == message


def test_printed_forms_and_the_80_byte_line():
    p = lambda v: repr(qel.EntitySnapshotPartialFields_(E, S, ..., name=v))
    assert p("Adam") == "ET.Event('" + S + "', ..., name='Adam')" and len(p("Adam").encode()) == 80
    assert p("Adams") == "ET.Event('" + S + "',\n  ...,\n  name='Adams'\n)"
    assert repr(qel.EntitySnapshotFields_(E, S, None, {})) == "ET.Event('" + S + "')"
    assert repr(qel.EntitySnapshotPartialFields_(E, S, ...)) == "ET.Event('" + S + "', ...)"
    assert repr(qel.EntitySnapshotFields_(E, S, {"m": 1}, {"a": 2})) == "ET.Event('" + S + "', {'m': 1}, a=2)"
    assert repr(qel.EntitySnapshot_(E, S)) == "ET.Event('" + S + "')"
    assert repr(qel.EntityHashedPartialFields_(E, H, ...)) == "ET.Event('" + H + "',\n  ...\n)"


def test_readers_and_attribute_hook():
    s = qel.EntitySnapshotFields_(ET, S, None, {"name": "Ada", "tags_": [1]})
    assert s._entity_type() == ET and s._uid() == S and isinstance(s._metadata(), qel.Nil_)
    assert str(s.name) == "Ada" and b(s.tags_) == b([1])
    assert ("Field 'zip' not found in " + repr(s)).encode() in b(s.zip)
    assert qel.EntityHashedPartialFields_(ET, H, ...)._hash() == H
    assert qel.EntitySnapshot_(ET, S)._entity_type() == ET
    with pytest.raises(TypeError):
        qel.EntitySnapshotPartialFields_("ET", S, ...)
    with pytest.raises(TypeError):
        qel.EntityHashedPartialFields_(ET, 5, ...)
