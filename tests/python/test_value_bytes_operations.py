import subprocess
import sys

import pytest

import qel

b = qel.as_bytes_for_real_no_shenanigans


def op(h):
    return qel.QelOpEmptyUID_("🧊-" + h + "-547665765756754367657671")


VALUE_FROM_UNDERLYING_BYTES = op("4e5646fbc0ef9ffb5681")
DECODE_VALUE_BYTES = op("f7d77afdb3d766bed564")
RAW_POINTER_TO_BYTES_BUFFER = op("592f66fc6ad0d17de9f3")
SIZE_AT_RAW_POINTER = op("98893022c1d8c7312bba")
RAW_POINTER_TO_VALUE = op("4858bd2ad8e58e693b33")
POKE_MEM = op("aa89e84e1eb7d5679109")
VALUE_TO_BYTES = op("9de653e2ea63165ce5ee")
STRING_TO_BYTES = op("f75b68dc72fe9e459af8")
VALUE_FROM_EMOJI = op("4ae831f3172d52bddcbf")
ROUND = op("f9c37ec0d3369fe32916")

MALFORMED = "bytes_to_qel_value received malformed serialized Qel bytes: "


def test_decoding_value_bytes():
    for decode in (DECODE_VALUE_BYTES, VALUE_FROM_UNDERLYING_BYTES):
        assert b(decode(b"\x08\x01")) == b(True)
        assert b(decode(b(["a", [1]]))) == b(["a", [1]])


@pytest.mark.parametrize("data, reason", [
    (b"", "Qel value is empty"),
    (b"\xff", "StoredElsewhere cannot be decoded from serialized Qel bytes"),
])
def test_decoding_refuses_malformed_bytes(data, reason):
    with pytest.raises(qel.PanicException, match="^" + MALFORMED + reason + "$"):
        DECODE_VALUE_BYTES(data)


def test_decoding_refuses_inner_sizes_past_the_end():
    # an array whose only element is a string claiming more text than the array holds
    with pytest.raises(qel.PanicException, match="^" + MALFORMED):
        DECODE_VALUE_BYTES(bytes([40, 3, 17, 9, 97]))


def test_raw_memory_operations_refuse_addresses_the_system_does_not_know():
    # Run in a child: a fault here must not take the test run down with it.
    code = """
import qel
def op(h): return qel.QelOpEmptyUID_("🧊-" + h + "-547665765756754367657671")
calls = [lambda: op("592f66fc6ad0d17de9f3")(8, 16), lambda: op("98893022c1d8c7312bba")(8),
         lambda: op("4858bd2ad8e58e693b33")(8), lambda: op("aa89e84e1eb7d5679109")(qel.UInt64_(8))]
for call in calls:
    try:
        call()
        print("read")
    except qel.PanicException as e:
        print("refused" if "do not lie in memory the system knows" in str(e) else e)
"""
    out = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True, timeout=60)
    assert out.stdout.split() == ["refused"] * 4, out.stderr
    assert "😱 in raw_pointer_to_bytes_buffer: dereferencing ptr: 8\n" in out.stderr


def test_negative_addresses_fail_before_anything_is_written():
    with pytest.raises(qel.PanicException, match="TryFromIntError"):
        RAW_POINTER_TO_BYTES_BUFFER(-1, 0)


def test_value_and_string_to_bytes():
    assert bytes(VALUE_TO_BYTES(None)) == b(None)
    nine = bytes(VALUE_TO_BYTES(qel.Int64_(5)))
    assert len(nine) == 9 and nine[0] == 11
    assert bytes(STRING_TO_BYTES("a")) == b"a"
    assert bytes(STRING_TO_BYTES("é" * 200)) == ("é" * 200).encode()


def emoji_text(data, lead="🙂"):
    selectors = "".join(chr(0xFE00 + x) if x < 16 else chr(0xE0100 + x - 16) for x in data)
    return lead + selectors


def test_value_from_emoji():
    value = ["a", qel.Int64_(300), b"\x00\xff"]
    assert b(VALUE_FROM_EMOJI(emoji_text(b(value)))) == b(value)
    # ordinary characters between the selectors carry nothing
    with_noise = emoji_text(b(value))
    with_noise = with_noise[:3] + "xyz" + with_noise[3:]
    assert b(VALUE_FROM_EMOJI(with_noise)) == b(value)
    # without a leading character the first byte is lost
    with pytest.raises(qel.PanicException, match="^emoji bytes did not contain a serialized Qel value: "):
        VALUE_FROM_EMOJI(emoji_text(b(value), lead=""))
    with pytest.raises(qel.PanicException, match="^emoji bytes did not contain a serialized Qel value: "):
        VALUE_FROM_EMOJI("")


@pytest.mark.parametrize("x, expected", [
    (0.5, 1), (-0.5, -1), (2.5, 3), (-2.5, -3), (1.4, 1),
    (1e300, 2**63 - 1), (-1e300, -2**63), (float("nan"), 0),
])
def test_round(x, expected):
    r = ROUND(x)
    assert isinstance(r, qel.Int64_) and int(r) == expected
