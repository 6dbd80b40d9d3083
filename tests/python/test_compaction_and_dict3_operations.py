import struct

import pytest

import qel

b = qel.as_bytes_for_real_no_shenanigans


def op(h):
    return qel.QelOpEmptyUID_("🧊-" + h + "-547665765756754367657671")


COMPACT = op("0495ad383a5f14a35677")
TO_ARRAY5 = op("0d43a54a1383de51b4f3")
TO_DICT3 = op("9a0d50af9175ca2d38b9")
PLAN_INSERT = op("cc0931f1851df37ff072")


@pytest.mark.parametrize("value, expected", [
    (qel.Int8_(5), "0a05000000"),
    (qel.Int64_(5), "0a05000000"),
    (qel.UInt32_(5), "0a05000000"),
    (qel.UInt32_(3_000_000_000), "0b005ed0b200000000"),
    (qel.Int64_(-2**63), "0b" + "0000000000000080"),
    (qel.UInt64_(2**63), "0c" + "0000000000000080" + "00" * 8),
    (qel.Float32_(1.5), "10" + struct.pack("<d", 1.5).hex()),
    (qel.Array2([qel.Int8_(5)]), "28050a05000000"),
    (qel.Array1([qel.Int8_(5)]), "280209" + "05"),       # an Array1 keeps its elements as they are
    (qel.Dict1({"a": qel.Int8_(5)}), "240511016109" + "05"),
])
def test_compact(value, expected):
    assert b(COMPACT(value)).hex() == expected


def test_compact_shortens_texts_and_byte_strings_and_rebuilds_hashed_dicts():
    assert b(COMPACT(qel.BytesMedium_(b"x" * 300)))[0] == 22
    assert b(COMPACT(qel.BytesMedium_(b"x" * 10))) == b(qel.BytesShort_(b"x" * 10))
    assert b(COMPACT(qel.StringLong_("y" * 300)))[0] == 18
    d3 = TO_DICT3({"b": qel.Int8_(1), "a": qel.UInt64_(2)})
    assert b(COMPACT(d3)) == b(qel.Dict1({"b": qel.Int32_(1), "a": qel.Int32_(2)}))


def test_to_array5_keeps_elements_and_their_layouts():
    for a in (qel.Array1([qel.Int8_(1), "x"]), qel.Array2([qel.Int8_(1), "x"]), qel.Array3([qel.Int8_(1), "x"])):
        five = TO_ARRAY5(a)
        assert isinstance(five, qel.Array5_)
        assert [b(five[i]) for i in range(len(five))] == [b(a[i]) for i in range(len(a))]
    five = qel.Array5([1, 2])
    assert b(TO_ARRAY5(five)) == b(five)
    assert len(TO_ARRAY5(qel.Array1([]))) == 0


def test_to_dict3():
    assert b(TO_DICT3({"a": qel.UInt8_(5), "e": qel.UInt8_(6)})) == bytes.fromhex(
        "5203200000000000000002000000000002" "01ffff00051101614f051101654f06")
    empty = b(TO_DICT3(qel.Dict1({})))
    assert empty == bytes.fromhex("5203" "1400000000000000" "000000000000" "01" "01" "ffff")
    wide = b(TO_DICT3({"a": 1, "b": 2, "c": 3}, qel.UInt8_(10), qel.UInt8_(0)))
    assert wide[16] == 10 and len(wide) > 1024
    same = b(TO_DICT3({"a": 1, "b": 2, "c": 3}, qel.UInt8_(0), qel.UInt8_(0)))
    assert same == b(TO_DICT3({"a": 1, "b": 2, "c": 3}))
    spare = b(TO_DICT3({"a": 1}, qel.UInt8_(0), qel.UInt8_(0), qel.UInt64_(100)))
    assert struct.unpack_from("<Q", spare, 2)[0] == len(spare) >= 100 + 18
    # a hashed dict is rebuilt in the order of its pair region
    assert b(TO_DICT3(TO_DICT3({"x": 1, "y": 2}))) == b(TO_DICT3({"x": 1, "y": 2}))
    with pytest.raises(qel.PanicException):
        TO_DICT3({"a": 1}, qel.UInt8_(31), qel.UInt8_(0))


def apply_plan(dict3, plan):
    patches, growth = plan[0], plan[1]
    image = bytearray(b(dict3)) + bytes(int(growth))
    for i in range(len(patches)):
        patch = patches[i]
        offset, data = int(patch.offset), bytes(patch.data)
        image[offset:offset + len(data)] = data
    return qel.Dict3_.from_bytes(bytes(image))


def dict3_bytes(slots, pairs):
    """A Dict3 with one-byte slots given as they stand (None empty, 'deleted', or a pair index)."""
    data, offsets = b"", []
    for k, v in pairs:
        offsets.append(len(data))
        data += b(qel.to_qel_value(k)) + b(qel.to_qel_value(v))
    lookup = b"".join(b"\xff" if s is None else b"\xfe" if s == "deleted" else bytes([offsets[s]]) for s in slots)
    bits = len(slots).bit_length() - 1
    live = sum(1 for s in slots if isinstance(s, int))
    size = 18 + len(lookup) + len(data)
    return qel.Dict3_.from_bytes(b"\x52\x03" + struct.pack("<Q", size) + live.to_bytes(6, "little")
                                 + bytes([bits, 1]) + lookup + data)


def home_slot(key, bits):
    """The slot a key takes in a dict of its own with `bits` hash bits."""
    raw = b(TO_DICT3({key: 0}, qel.UInt8_(bits), qel.UInt8_(1)))
    return [i for i in range(1 << bits) if raw[18 + i] != 0xFF][0]


def test_plan_insert_gives_a_dict_that_finds_the_new_key():
    d = TO_DICT3({"a": 1, "b": 2})
    plan = PLAN_INSERT(d, "c", 3)
    patches, growth = plan[0], plan[1]
    assert int(growth) == len(bytes(patches[0].data)) == len(b("c")) + len(b(qel.to_qel_value(3)))
    assert [int(patches[i].offset) for i in (1, 2)] == [2, 10]
    new = apply_plan(d, plan)
    assert int(new["c"]) == 3 and int(new["a"]) == 1 and len(new) == 3


def test_plan_insert_wraps_around_and_reuses_deleted_slots():
    key = next(k for k in ("k%d" % i for i in range(200)) if home_slot(k, 2) == 3)
    d = dict3_bytes([None, 1, None, 0], [("p", 1), ("q", 2)])   # the key's home slot (3) is taken
    plan = PLAN_INSERT(d, key, 7)
    patches = plan[0]
    assert int(patches[3].offset) == 18 + 0                     # wrapped round to slot 0
    assert int(apply_plan(d, plan)[key]) == 7
    d = dict3_bytes(["deleted", 1, 2, 0], [("p", 1), ("q", 2), ("r", 3)])
    plan = PLAN_INSERT(d, key, 7)
    patches = plan[0]
    assert int(patches[3].offset) == 18 + 0
    assert int(apply_plan(d, plan)[key]) == 7


def test_plan_insert_refuses_what_it_cannot_place():
    full = dict3_bytes([0, 1], [("p", 1), ("q", 2)])
    with pytest.raises(qel.PanicException, match="no free slot"):
        PLAN_INSERT(full, "z", 1)
    # pair regions of 253 and 254 bytes: an offset of 254 (FE) would read as a deleted slot
    assert len(PLAN_INSERT(dict3_bytes([0, None], [("p", "x" * 248)]), "z", 1)) == 2
    long_pair = dict3_bytes([0, None], [("p", "x" * 249)])
    with pytest.raises(qel.PanicException, match="does not fit a slot of 1 bytes"):
        PLAN_INSERT(long_pair, "z", 1)
