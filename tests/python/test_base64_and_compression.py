"""Base64 text of byte strings (strict decoders) and zstd compression of whole values."""
import os
import subprocess
import sys

import pytest

import qel

U = lambda f: qel.QelOpEmptyUID_("🧊-" + f + "-547665765756754367657671")
ET = qel.EntityType

to_base64 = U("70f146520358ac2b0f8c")
to_base64url = U("14766260f7e8f5a76d02")
base64_to_bytes = U("1b83e3dbc93135e8a2ca")
base64url_to_bytes = U("5266123cd8407fc0b60a")
compress = U("b1dfa098d96351adcfdd")
decompress = U("788d69e20d4fac596ec4")


@pytest.mark.parametrize("data, std, url", [
    (b"", "", ""),
    (b"\x00", "AA==", "AA"),
    (b"hello", "aGVsbG8=", "aGVsbG8"),
    (b"\xfb\xff\xbf", "+/+/", "-_-_"),
    (b"\xfb\xff", "+/8=", "-_8"),
])
def test_encoders_and_both_decoders_round_trip(data, std, url):
    assert str(to_base64(data)) == std
    assert str(to_base64url(data)) == url
    assert bytes(base64_to_bytes(std)) == data
    assert bytes(base64url_to_bytes(url)) == data
    # The URL-safe decoder also takes the canonically padded text.
    assert bytes(base64url_to_bytes(url + "=" * (-len(url) % 4))) == data


def test_every_byte_string_layout_gives_the_same_text_and_the_result_takes_the_smallest_form():
    data = bytes(range(256)) + bytes(44)  # 300 bytes: a medium byte string
    for form in (qel.BytesShort_, qel.BytesMedium_, qel.BytesLong_):
        value = form(data[:200])
        assert str(to_base64(value)) == str(to_base64(data[:200]))
    text = to_base64(data)
    assert type(text).__name__ == "StringMedium_" and len(str(text)) == 400
    back = base64_to_bytes(text)
    assert type(back).__name__ == "BytesMedium_" and bytes(back) == data


@pytest.mark.parametrize("op, name, text", [
    (base64_to_bytes, "base64 string", "aGVsbG8"),        # padding missing
    (base64_to_bytes, "base64 string", "aGVsbG8=\n"),     # trailing newline
    (base64_to_bytes, "base64 string", "-_-_"),           # URL-safe alphabet
    (base64_to_bytes, "base64 string", "AA=="[:3] + "=="),  # too much padding
    (base64_to_bytes, "base64 string", "A=AA"),           # misplaced "="
    (base64_to_bytes, "base64 string", "AB=="),           # unused bits not zero, padding right
    (base64_to_bytes, "base64 string", "AAAAA"),          # a lone trailing symbol
    (base64url_to_bytes, "base64url string", "AB"),       # unused bits not zero
    (base64url_to_bytes, "base64url string", "+/+/"),     # standard alphabet
    (base64url_to_bytes, "base64url string", "AA="),      # neither unpadded nor canonical
])
def test_decoders_refuse_all_but_the_canonical_text(op, name, text):
    fn = "base64_to_bytes" if op is base64_to_bytes else "base64url_to_bytes"
    with pytest.raises(qel.PanicException) as e:
        op(text)
    assert str(e.value).startswith(f"input to '{fn}' must be a valid {name}: ")



# ZstdCompressed is not a built-in entity type: these run where unknown types get a token.
COMPRESSION_SCRIPT = r"""
import qel
U = lambda f: qel.QelOpEmptyUID_("🧊-" + f + "-547665765756754367657671")
ET = qel.EntityType
compress, decompress = U("b1dfa098d96351adcfdd"), U("788d69e20d4fac596ec4")
enc = lambda v: qel.to_qel_value(v).to_bytes()

def panics(f, *args):
    try:
        f(*args)
    except qel.PanicException as e:
        return str(e)
    raise AssertionError(args)

for value in ["text", {"a": [1, 2], "b": {"c": None}}, [], ET.Person(name="x"), b"\x00" * 1000]:
    c = compress(value)
    assert repr(c).replace("\n", "").replace(" ", "").startswith("ET.ZstdCompressed(compressed_bytes=b"), repr(c)
    assert decompress(c).to_bytes() == enc(value), value
assert repr(decompress(compress({"a": [1, 2]}))) == "{'a': [1, 2]}"

value = {"k": "v" * 500}
for level in (1, 3, 19, qel.UInt8_(7), qel.Int128_(2)):
    assert decompress(compress(value, level)).to_bytes() == enc(value)
assert compress(value).to_bytes() == compress(value, 3).to_bytes()
for level in (0, 20, -1, 4294967299, qel.UInt64_(2**64 - 1), qel.Int128_(2**100 + 3)):
    assert panics(compress, "x", level) == "compression level must be a positive integer between 1 and 19", level

frame = bytes(compress({"a": 1}).compressed_bytes)
# Any entity with a Bytes field of that name will do.
assert decompress(ET.Other(compressed_bytes=frame)).to_bytes() == enc({"a": 1})
for ent, message in [
    (ET.ZstdCompressed(compressed_bytes=frame[:-1]), "decompression failed!"),
    (ET.ZstdCompressed(compressed_bytes=b"not a frame"), "decompression failed!"),
    (ET.ZstdCompressed(compressed_bytes="text"), "'decompress' requires a 'compressed_bytes' field"),
    (ET.ZstdCompressed(other=1), "'decompress' requires a 'compressed_bytes' field"),
    # A valid frame with empty content is no value.
    (ET.ZstdCompressed(compressed_bytes=bytes.fromhex("28b52ffd2000010000")), "serialized Qel bytes must decode"),
]:
    got = panics(decompress, ent)
    assert got.startswith(message), (ent, got)

# A long byte string's encoding is its payload after 9 header bytes: content of exactly
# 100,000,000 bytes decompresses, one byte more is refused.
limit = 100_000_000
assert len(bytes(decompress(compress(bytes(limit - 9), 1)))) == limit - 9
assert panics(decompress, compress(bytes(limit - 8), 1)).startswith("decompression failed!")
print("ok")
"""


def run_with_generated_types(script):
    env = dict(os.environ, QEL_UNKNOWN_ENTITY_TYPE="generate")
    out = subprocess.run([sys.executable, "-c", script], env=env, capture_output=True, text=True, timeout=300)
    assert out.stdout.strip().endswith("ok"), out.stdout + out.stderr


def test_compress_round_trips_and_refuses_bad_levels_and_frames():
    run_with_generated_types(COMPRESSION_SCRIPT)
