"""Value inspection: sizes, the memory report, a region of raw bytes read as values, and entities
made from a type, a fields dict and a UID text."""
import json
import os
import subprocess
import sys
import textwrap

import pytest

import qel
from pelmarix_test_supervisor import ENTITY_TYPE_GET_OR_CREATE, TestSupervisor, encodings_answer

b = qel.as_bytes_for_real_no_shenanigans
ET = qel.EntityType
W = qel.UInt64_
U = "🍃-0102030405060708090a"


def op(h):
    return qel.QelOpEmptyUID_("🧊-" + h + "-547665765756754367657671")


VALUE_SIZE = op("8545a6a867755abe8b1f")
MEMORY_INFO = op("506a4aa86daef353f861")
TO_ENTITY = op("75ec7f55b43489c83e7d")


def test_value_size_covers_inline_and_stored_layouts():
    cases = [(None, 2), (True, 2), (qel.Int64_(1), 9), (qel.Int128_(1), 17), ("abc", 5), (qel.Dict1_({}), 2),
             (qel.StringMedium_("x" * 65535), 65538), (qel.BytesMedium_(b"y" * 65535), 65538),
             (ET.Person(U), 16), (ET.Person(U, a=1), len(b(ET.Person(U, a=1)))),
             (qel.Dict3_({"a": 1}), len(b(qel.Dict3_({"a": 1})))), ([1, [2, "x"]], len(b([1, [2, "x"]])))]
    got = [VALUE_SIZE(x) for x in (c[0] for c in cases)]
    assert [type(g) for g in got] == [qel.UInt64_] * len(cases)
    assert [int(g) for g in got] == [c[1] for c in cases]


def test_memory_report_of_a_stored_and_an_inline_value():
    s = qel.StringShort_("abc")
    r = MEMORY_INFO(s)
    assert b(r["type"]) == bytes([47, 0, 17])
    assert int(r["allocated_size"]) == 5
    address = int(r["data_address"])
    assert b(r) == b(qel.Dict1_({"type": r["type"], "allocated_size": W(5), "data_address": W(address),
                                 "allocator": "TODO"}))  # keys in this order, sizes as UInt64
    r = MEMORY_INFO(qel.Int64_(1))
    assert b(r) == b(qel.Dict1_({"type": r["type"], "allocated_size": None, "data_address": None,
                                 "allocator": "TODO"}))
    assert b(r["type"]) == bytes([47, 0, 11])
    # A two-byte header names its family and sub-code; a stored size is the value's whole encoding.
    d3 = qel.Dict3_({"a": 1})
    r = MEMORY_INFO(d3)
    assert b(r["type"]) == bytes([47, 1, 82, 3]) and int(r["allocated_size"]) == len(b(d3))
    for x in ([1, 2], ET.Person(U, a=1), qel.StringMedium_("x" * 65535)):
        assert int(MEMORY_INFO(x)["allocated_size"]) == int(VALUE_SIZE(x))


def test_to_entity_from_uid_texts():
    expected = bytes([33]) + b(ET.Person)[1:] + bytes(range(1, 11))
    assert b(TO_ENTITY(U[2:], ET.Person)) == b(TO_ENTITY(U, ET.Person)) == expected
    for bad in (U[3:], U[2:] + "0", "🍃-" + "g" * 20):
        with pytest.raises(qel.PanicException, match="^Invalid UID format: it must be of the form '🍃-00878ad7899e4a22afaa'"):
            TO_ENTITY(bad, ET.Person)


def test_to_entity_names_a_dictionary_database():
    token = b(ET.DictDatabase)[1:]
    for n in (0x12, 0x34):
        db = qel.DictDatabase("🍃-" + f"{n:02x}" * 10)
        assert b(TO_ENTITY(db)) == bytes([33]) + token + bytes([n] * 10)


def test_to_entity_with_fields():
    assert b(TO_ENTITY({}, ET.Person)) == bytes([35]) + b(ET.Person)[1:]
    assert b(TO_ENTITY({}, ET.Person, U)) == bytes([33]) + b(ET.Person)[1:] + bytes(range(1, 11))
    assert b(TO_ENTITY({"a": 1, "b": "x"}, ET.Person)) == b(ET.Person(a=1, b="x"))
    assert b(TO_ENTITY({"a": 1}, ET.Person, U)) == b(ET.Person(U, a=1))
    # The strict parser runs first, whatever the fields: a bare UID is refused here.
    for fields in ({}, {"a": 1}):
        with pytest.raises(qel.PanicException, match="^💥 Invalid UID passed into 'to_entity'"):
            TO_ENTITY(fields, ET.Person, U[2:])


def test_to_entity_keeps_fields_readable():
    # A Dict3 is rebuilt as the plain dict every field reader expects; a key that is no string is
    # refused instead of being written where no field lookup finds it.
    d3 = qel.Dict3_({"a": 1, "b": [2]})
    assert b(TO_ENTITY(d3, ET.Person, U)) == b(ET.Person(U, a=1, b=[2]))
    assert b(TO_ENTITY(d3, ET.Person)) == b(ET.Person(a=1, b=[2]))
    for args in (({1: 2}, ET.Person), ({"a": 1, 2: 3}, ET.Person, U), (qel.Dict3_({5: 1}), ET.Person)):
        with pytest.raises(qel.PanicException, match="^field names must be strings$"):
            TO_ENTITY(*args)


# The region parse names entity types that only a type store knows; a child process asks the
# test supervisor for their tokens.
TOKENS = {"Zeros": bytes.fromhex("5a65726f73"), "UnfinishedValue": bytes.fromhex("556e66696e")}

REGION_CHILD = r"""
import json
import qel
b = qel.as_bytes_for_real_no_shenanigans
ET = qel.EntityType
W = qel.UInt64_
P = qel.QelOpEmptyUID_("🧊-956259a6cf125ec93e87-547665765756754367657671")
int64 = b(qel.Int64_(7))
def same(got, want):
    return b(got) == b(want)
results = {
    "empty": same(P(b""), []),
    "zeros": same(P(bytes(8)), [ET.Zeros(offset=W(0), size=W(8))]),
    "value": same(P(int64), [ET.Value(offset=W(0), size=W(9), value=qel.Int64_(7))]),
    "value_then_zeros": same(P(int64 + bytes(3)), [ET.Value(offset=W(0), size=W(9), value=qel.Int64_(7)),
                                                    ET.Zeros(offset=W(9), size=W(3))]),
    "adjacent": same(P(b("ab") + b([1])), [ET.Value(offset=W(0), size=W(4), value="ab"),
                                           ET.Value(offset=W(4), size=W(len(b([1]))), value=[1])]),
    "unfinished": same(P(bytes([0, 0, 0, 11, 1, 2, 3, 4])),
                       [ET.Zeros(offset=W(0), size=W(3)),
                        ET.UnfinishedValue(offset=W(3), size_present=W(5), expected_size=W(9))]),
    # A length field cut by the end: only what the bytes present tell is reported as needed.
    "cut_length": same(P(bytes([19, 5, 0])), [ET.UnfinishedValue(offset=W(0), size_present=W(3),
                                                                 expected_size=W(9))]),
    "cut_two_byte_header": same(P(bytes([0, 42])), [ET.Zeros(offset=W(0), size=W(1)),
                                                  ET.UnfinishedValue(offset=W(1), size_present=W(1),
                                                                     expected_size=W(2))]),
    "medium": same(P(qel.BytesMedium_(bytes(65535))), [ET.Zeros(offset=W(0), size=W(65535))]),
}
errors = {}
for name, data in {"unknown": bytes([3]), "elsewhere": bytes([255]),
                   "bad_nested": bytes([40, 3, 17, 9, 97])}.items():
    try:
        P(data)
        errors[name] = None
    except qel.PanicException as e:
        errors[name] = str(e)
print(json.dumps({"results": results, "errors": errors}))
"""


def test_region_parse(tmp_path):
    env = {k: v for k, v in os.environ.items() if not k.startswith("QEL_")}
    env.update({"PYTHONPATH": ":".join(sys.path), "QEL_PELMARIX_SOCKET": str(tmp_path / "sup.sock")})
    with TestSupervisor(tmp_path / "sup.sock", {ENTITY_TYPE_GET_OR_CREATE: encodings_answer(TOKENS)}):
        done = subprocess.run([sys.executable, "-c", REGION_CHILD], capture_output=True, text=True, env=env,
                              timeout=120)
    assert done.returncode == 0, done.stderr[-3000:]
    out = json.loads(done.stdout.splitlines()[-1])
    assert out["results"] == {k: True for k in out["results"]}
    assert out["errors"]["unknown"] == "Unknown Qel value header byte: 3"
    assert out["errors"]["elsewhere"] == "StoredElsewhere cannot be decoded from serialized Qel bytes"
    assert out["errors"]["bad_nested"] is not None  # an array whose element runs past it
