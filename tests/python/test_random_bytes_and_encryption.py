"""Random byte strings from the secure generator, and AES-256-GCM encryption of whole values."""
import os
import subprocess
import sys

import pytest

import qel

U = lambda f: qel.QelOpEmptyUID_("🧊-" + f + "-547665765756754367657671")
random_bytes = U("c554833301a7867fe466")


@pytest.mark.parametrize("n, form", [(0, "BytesShort_"), (255, "BytesShort_"), (256, "BytesLong_"),
                                     (5000, "BytesLong_"), (qel.UInt8_(3), "BytesShort_"),
                                     (qel.Int128_(7), "BytesShort_")])
def test_random_bytes_length_and_form(n, form):
    r = random_bytes(n)
    assert type(r).__name__ == form
    assert len(bytes(r)) == int(str(n))


def test_random_bytes_differ_between_calls():
    assert bytes(random_bytes(32)) != bytes(random_bytes(32))


@pytest.mark.parametrize("n, message", [
    (-1, "Length cannot be negative"),
    (2147483648, "Length too large"),
    (qel.UInt64_(2**63), "called `Option::unwrap()` on a `None` value"),
    # An Int128 without a 64-bit reading is refused, not cut to its low bits (which would be 5).
    (qel.Int128_(2**64 + 5), "called `Option::unwrap()` on a `None` value"),
])
def test_random_bytes_refuses_bad_lengths(n, message):
    with pytest.raises(qel.PanicException) as e:
        random_bytes(n)
    assert str(e.value) == message


# AesGcnEncryptedValue is not a built-in entity type: this runs where unknown types get a token.
AES_SCRIPT = r"""
import qel
U = lambda f: qel.QelOpEmptyUID_("🧊-" + f + "-547665765756754367657671")
ET = qel.EntityType
enc, dec = U("42b2a2a4e1976025b233"), U("01475e7a5e2d98765c55")
raw = qel.as_bytes_for_real_no_shenanigans

def panics(f, *args):
    try:
        f(*args)
    except qel.PanicException as e:
        return str(e)
    raise AssertionError(args)

k = ET.K("🍃-43657436a67864532541", key_value=bytes(32))
nonce = bytes(range(12))
for value in [5, "", {"a": [1, {"b": None}]}]:
    c = enc(value, k, nonce)
    n = len(qel.to_qel_value(value).to_bytes())
    assert len(bytes(c.ciphertext)) == n + 16
    assert dec(c, k).to_bytes() == qel.to_qel_value(value).to_bytes()
    assert raw(enc(value, k, nonce)) == raw(c)  # same key and nonce: same ciphertext
c = enc(5, k, bytes(12))
assert len(bytes(c.ciphertext)) == 21 and dec(c, k) == 5
# The entity names the key by reference only: no key bytes in it.
assert raw(c.key)[0] == 33 and len(raw(c.key)) == 16 and raw(c.key)[6:] == raw(k)[6:16]

# Same UID under another type still binds; another UID does not; without "key" the tag decides.
same_uid = ET.OtherKeyType("🍃-43657436a67864532541", key_value=bytes(32))
assert dec(c, same_uid) == 5
other = ET.K("🍃-00000000000000000001", key_value=bytes([1]) * 32)
assert panics(dec, c, other).startswith("The key specified inside ET.AesGcnEncryptedValue(key=...) must match")
unbound = ET.AesGcnEncryptedValue(nonce=bytes(12), ciphertext=bytes(c.ciphertext))
assert panics(dec, unbound, other) == "decryption failed!"
assert dec(unbound, k) == 5

ct = bytearray(bytes(c.ciphertext)); ct[0] ^= 1
assert panics(dec, ET.X(ciphertext=bytes(ct), nonce=bytes(12)), k) == "decryption failed!"
assert panics(dec, ET.X(ciphertext=bytes(c.ciphertext), nonce=bytes([1]) + bytes(11)), k) == "decryption failed!"
assert panics(dec, ET.X(ciphertext=bytes(c.ciphertext), nonce=bytes(12), key=5), k).startswith(
    "if a key entity is specified inside ET.AesGcnEncryptedValue(key=...), it must be a EntityUid")
assert panics(dec, ET.X(nonce=bytes(12)), k) == "'decrypt' requires a 'value' field"
assert panics(dec, ET.X(ciphertext=bytes(c.ciphertext)), k) == "'decrypt' requires a 'nonce' field"
assert panics(dec, c, ET.K("🍃-43657436a67864532541", other=1)) == "'key' entity requires a 'key_value' field"
assert panics(enc, 5, ET.K("🍃-43657436a67864532541", key_value="x"), bytes(12)) == "'encrypt' requires a 'key' field."

# Lengths are checked before any cipher work: key first, then nonce.
for key_len, nonce_len, left, right in [(16, 12, 16, 32), (31, 0, 31, 32), (32, 0, 0, 12), (32, 16, 16, 12)]:
    kk = ET.K("🍃-43657436a67864532541", key_value=bytes(key_len))
    msg = panics(enc, 5, kk, bytes(nonce_len))
    assert "left: %d" % left in msg and "right: %d" % right in msg, msg
    if nonce_len == 12:
        assert panics(dec, c, kk) == msg
print("ok")
"""


def test_aes_gcm_round_trip_binding_and_failures():
    env = dict(os.environ, QEL_UNKNOWN_ENTITY_TYPE="generate")
    out = subprocess.run([sys.executable, "-c", AES_SCRIPT], env=env, capture_output=True, text=True, timeout=300)
    assert out.stdout.strip().endswith("ok"), out.stdout + out.stderr
