# Dict3_: the hashed dict as Python sees it.
import struct

import pytest

import qel


def drain(it):
    out = []
    while True:
        try:
            out.append(it._next_for_patching_())
        except StopIteration:
            return out


def with_value(d, key_len, value):
    """The one-pair dict `d` with its value replaced by the encoding `value`."""
    b = d.to_bytes()
    head, rest = b[:18], b[18:]
    lookup_len = b[17] << b[16]
    body = rest[:lookup_len + key_len] + value
    return head[:2] + struct.pack("<Q", 18 + len(body)) + head[10:] + body


EMPTY = "520314000000000000000000000000000101ffff"
AE = "520320000000000000000200000000000201ffff00051101614f051101654f06"


def test_the_plain_build_byte_for_byte():
    e = qel.Dict3_({})
    assert (e.to_bytes().hex(), len(e), e.length(), e.size(), repr(e), str(e)) == (EMPTY, 0, 0, 20, "{}", "{}")
    d = qel.Dict3_({"a": qel.UInt8_(5), "e": qel.UInt8_(6)})
    assert d.to_bytes().hex() == AE
    assert qel.Dict3_(v=[("a", qel.UInt8_(5)), ["e", qel.UInt8_(6)]]).to_bytes().hex() == AE
    assert qel.Dict3({"a": qel.UInt8_(5), "e": qel.UInt8_(6)}).to_bytes().hex() == AE
    assert (len(d), d.size(), repr(d)) == (2, 32, "{'a': 5, 'e': 6}")
    # The key keeps its given form: the 9-byte Int64 encoding.
    assert qel.Dict3_({qel.Int64_(5): "x"}).to_bytes()[20:29] == bytes([11, 5, 0, 0, 0, 0, 0, 0, 0])


def test_lookups():
    d = qel.Dict3_({"a": qel.UInt8_(5), "e": qel.UInt8_(6)})
    assert d["e"] == 6 and d["a"] == 5 and d.e == 6
    with pytest.raises(KeyError) as info:
        d["c"]
    assert info.value.args == ("Key not found",)
    assert ("a" in d, "c" in d) == (True, False)
    ints = qel.Dict3_({qel.Int64_(5): "x"})
    for probe in (5, qel.Int32_(5), qel.UInt8_(5), qel.Int64_(5)):
        assert ints[probe] == "x"
    # An Int8 key hashes like the other widths of the same number.
    assert qel.Dict3_({qel.Int8_(5): "x", "a": "y"})[5] == "x"
    with pytest.raises(ValueError):
        d[object()]


def test_attribute_names():
    d = qel.Dict3_({"color": "red", "keys": 1})
    assert d.color == "red"
    assert callable(d.keys)  # an attribute comes before a key
    with pytest.raises(KeyError) as info:
        d.shape
    assert info.value.args == ("shape",)
    assert isinstance(info.value, AttributeError)
    assert getattr(d, "shape", 7) == 7


def test_long_dict_and_set_keys_are_refused_and_found_nowhere():
    big = qel.Dict2_({"a": 1})
    with pytest.raises(ValueError, match="Dict2 or Set2"):
        qel.Dict3_([(big, 1)])
    d = qel.Dict3_({"a": 1})
    assert big not in d
    with pytest.raises(KeyError):
        d[big]


def test_iteration_in_stored_order():
    d = qel.Dict3_([("b", 1), ("a", 2), ("c", "z")])
    assert drain(d.keys()) == ["b", "a", "c"]
    assert drain(d.values()) == [1, 2, "z"]
    assert [(k, v) for k, v in drain(d.items())] == [("b", 1), ("a", 2), ("c", "z")]
    assert drain(qel.Dict3_({}).keys()) == []


def test_text_form_turns_multiline_past_80_bytes():
    one = qel.Dict3_({"k": "x" * 71})  # {'k': '...'} is 80 bytes
    assert repr(one) == "{'k': '" + "x" * 71 + "'}"
    two = qel.Dict3_({"k": "x" * 72})
    assert repr(two) == "{\n  'k': '" + "x" * 72 + "'\n}"
    assert repr(qel.Dict1_({"d": qel.Dict3_({"a": 1})})) == "{'d': {'a': 1}}"


def test_equality_hash_and_bytes_round_trip():
    d = qel.Dict3_({"a": 1, "b": 2})
    other_order = qel.Dict3_({"b": 2, "a": 1})
    assert d == other_order and not d != other_order
    assert d == {"a": 1, "b": 2} and d != {"a": 1}
    assert hash(d) != hash(other_order)
    back = qel.Dict3_.from_bytes(d.to_bytes())
    assert (back.to_bytes(), len(back), repr(back), hash(back)) == (d.to_bytes(), len(d), repr(d), hash(d))
    with pytest.raises(TypeError):
        d < d


def bad(hexes, **patch):
    b = bytearray(bytes.fromhex(hexes))
    for at, v in patch.items():
        b[int(at[1:])] = v
    return bytes(b)


@pytest.mark.parametrize("data", [
    bytes.fromhex(EMPTY)[:19],                      # shorter than its size
    bytes.fromhex(EMPTY) + b"\x00",                 # longer than its size
    bad(EMPTY, o16=0),                              # no hash bits
    bad(EMPTY, o16=31),                             # too many hash bits
    bad(EMPTY, o17=0),                              # no slot width
    bad(EMPTY, o17=9),                              # too wide slots
    bad(EMPTY, o16=2),                              # lookup list past the end
    bad(AE, o20=1),                                 # a slot in the middle of a key
    bad(AE, o20=0x40),                              # a slot past the pairs
    bad(AE, o30=0x11),                              # a value running past the end
    bytes.fromhex("520312000000000000000000000000000101"),  # size below the lookup list
    bytes([36, 0]),                                 # another layout
])
def test_from_bytes_refuses_what_lookups_cannot_trust(data):
    with pytest.raises(ValueError):
        qel.Dict3_.from_bytes(data)


def test_an_error_value_without_identity_is_not_held():
    d = qel.Dict3_({"k": 1})
    error = bytes([74, 1, 1, 2, 3, 4, 5, 36, 0])
    held = qel.Dict3_.from_bytes(with_value(d, 3, error))
    assert "k" not in held
    assert "k" in d
