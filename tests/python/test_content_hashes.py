import hashlib
import os
import struct
import subprocess
import sys

import pytest

import qel
from small_blake3 import blake3, muhash3072

b = qel.as_bytes_for_real_no_shenanigans
v = qel.bytes_to_qel_value_


def op(h):
    return qel.QelOpEmptyUID_("🧊-" + h + "-547665765756754367657671")


MERKLE = "a26fc8b4147b07622e10"
VALUE_HASH = "34b8157c414260702759"
MSD = "d8671666cbae7c324f59"
HASH_BYTES = "81acc4c5778b787cf197"
BLAKE3_DIGEST = "dc7917f7048fc54f1b5b"
SVG = "8002f1ff3b34f7cbd4a5"

TOKEN = bytes([1, 2, 3, 4, 5])


def mh(x):
    return b(op(MERKLE)(x))


def msd(x):
    return bytes(op(MSD)(x))


def u64(n):
    return struct.pack("<Q", n)


def dict1(*pairs):
    payload = b"".join(pairs)
    return bytes([36, len(payload)]) + payload


def s(text):
    t = text.encode()
    return bytes([17, len(t)]) + t


def i64(n):
    return bytes([11]) + struct.pack("<q", n)


def test_empty_array_is_the_digest_of_nothing():
    r = mh([])
    assert len(r) == 39 and r[:7] == bytes([87, 4, 3, 0, 0, 0, 0])
    assert r[7:] == blake3(b"")
    assert mh(op(MERKLE)([])) == r  # a Merkle hash is its own hash


@pytest.mark.parametrize("a, c", [
    (qel.Array2([1, 2]), [1, 2]),
    (qel.Array5([1, 2]), [1, 2]),
    (qel.Set2([2, 1]), qel.Set1([1, 2])),
    (v(dict1(s("a"), i64(1), s("b"), i64(2))), v(dict1(s("b"), i64(2), s("a"), i64(1)))),
    (qel.Dict2({"a": 1}), qel.Dict1({"a": 1})),
    (v(bytes([44]) + TOKEN + dict1(s("a"), i64(1), s("b"), s("x"))),
     v(bytes([44]) + TOKEN + dict1(s("b"), s("x"), s("a"), i64(1)))),
])
def test_layout_and_member_order_do_not_matter(a, c):
    assert mh(a) == mh(c)


@pytest.mark.parametrize("a, c", [
    (qel.Int8_(5), qel.Int64_(5)),
    (qel.Float32_(1.5), qel.Float64_(1.5)),
    (v(dict1(bytes([9, 1]), i64(1))), v(dict1(i64(1), i64(1)))),  # keys enter by their bytes
    (v(bytes([48, 40, 3, 47, 0, 11])), v(bytes([49, 40, 3, 47, 0, 11]))),  # union vs intersection
    ([1, 2], [2, 1]),
])
def test_encodings_and_kinds_keep_hashes_apart(a, c):
    assert mh(a) != mh(c)


def test_int_widths_share_the_descriptor():
    assert mh(qel.Int8_(5))[:7] == mh(qel.Int64_(5))[:7] == bytes([87, 4, 12, 0, 0, 0, 0])
    assert mh(qel.Int8_(5))[7:] == blake3(bytes([9, 5]))


def test_set_and_entity_digests_recomputed_independently():
    one = mh(qel.Int64_(1))
    two = mh(qel.Int64_(2))
    entries = [b"qel-merkle-hash-set-entry-v1" + u64(39) + h for h in (one, two)]
    pre = b"qel-merkle-hash-set-v2" + u64(2) + muhash3072(entries)
    assert len(pre) == 414
    assert mh(qel.Set1([qel.Int64_(2), qel.Int64_(1)])) == bytes([87, 4, 4, 0, 0, 0, 0]) + blake3(pre)

    key = s("a")
    entity = bytes([44]) + TOKEN + dict1(key, i64(1))
    entry = b"qel-merkle-hash-entity-field-v1" + u64(len(key)) + key + u64(39) + one
    pre = bytes([3, 30]) + TOKEN + u64(1) + muhash3072([entry])
    assert len(pre) == 399
    assert mh(v(entity)) == bytes([87, 1]) + TOKEN + blake3(pre)

    # an effect instance wraps the entity's hash under the effect type's token
    pre = b"qel-merkle-hash-fx-instance-v1" + TOKEN + mh(v(entity))
    assert mh(v(bytes([69]) + entity)) == bytes([87, 2]) + TOKEN + blake3(pre)


def test_type_digests_recomputed_independently():
    i64_type, i32_type = bytes([47, 0, 11]), bytes([47, 0, 10])
    union = bytes([48, 40, 6]) + i64_type + i32_type
    entries = [b"qel-merkle-hash-union-type-entry-v1" + u64(3) + m for m in (i64_type, i32_type)]
    pre = b"qel-merkle-hash-union-type-v1" + u64(2) + muhash3072(entries)
    assert len(pre) == 421
    assert mh(v(union)) == bytes([87, 5, 48, 0, 0, 0, 0]) + blake3(pre)
    assert mh(v(bytes([48, 40, 6]) + i32_type + i64_type)) == mh(v(union))

    # a refined error type: plain field entries, then the error type bytes, open flag, UID flag
    field = bytes([9, 1]) + s("a") + i64_type
    refined = bytes([66, 10]) + TOKEN + bytes([7, 2]) + bytes([40, len(field) + 2, 40, len(field)]) + field
    entry = b"qel-merkle-hash-refined-error-type-field-v1" + bytes([9, 1]) + s("a") + mh(v(i64_type))
    pre = b"qel-merkle-hash-refined-error-type-v1" + bytes([60]) + TOKEN + bytes([0, 2]) + u64(1) + muhash3072([entry])
    assert len(pre) == 437
    assert mh(v(refined)) == bytes([87, 6, 66, 10, 0, 0, 0]) + blake3(pre)

    # an annotation: tag, the kind's token under header 30, the annotated value's hash
    pre = b"qel-merkle-hash-annotation-v1" + bytes([30]) + TOKEN + mh(qel.Int64_(3))
    assert mh(v(bytes([72]) + TOKEN + i64(3))) == bytes([87, 5, 72, 0, 0, 0, 0]) + blake3(pre)


def test_kinds_without_a_merkle_form_fail():
    with_identity = bytes([74, 2]) + TOKEN + bytes(range(10)) + dict1()
    with pytest.raises(BaseException, match="^not implemented: `merkle_hash` not implemented for this type: "):
        op(MERKLE)(v(with_identity))
    assert mh(v(bytes([74, 1]) + TOKEN + dict1()))[:2] == bytes([87, 3])


def test_value_hash_is_literal():
    r = b(op(VALUE_HASH)(qel.Int8_(5)))
    assert r[:7] == bytes([86, 4, 12, 0, 0, 0, 0]) and r[7:] == blake3(bytes([9, 5]))
    assert r != b(op(VALUE_HASH)(qel.Int64_(5)))
    assert b(op(VALUE_HASH)(qel.Array1([1])))[7:] != b(op(VALUE_HASH)(qel.Array2([1])))[7:]
    union = v(bytes([48, 40, 3, 47, 0, 11]))
    assert b(op(VALUE_HASH)(union))[:7] == bytes([86, 5, 48, 0, 0, 0, 0])
    with pytest.raises(BaseException, match="^not yet implemented: value_hash not yet implemented for type: "):
        op(VALUE_HASH)(qel.Decimal("1.5"))


@pytest.mark.parametrize("a, c", [
    (qel.Int8_(5), qel.UInt64_(5)),
    (qel.Int8_(5), qel.Int32_(5)),
    (qel.Float32_(1.5), qel.Float64_(1.5)),
    (qel.StringLong("abc"), qel.StringShort("abc")),
    (qel.Array1([1, 2]), qel.Array2([1, 2])),
    (qel.Set1([1, 2]), qel.Set2([2, 1])),
    (v(dict1(s("a"), i64(1), s("b"), i64(2))), v(dict1(s("b"), i64(2), s("a"), i64(1)))),
])
def test_msd_hash_ignores_layout_and_order(a, c):
    assert msd(a) == msd(c)


def test_msd_hash_rules():
    assert msd([]) == b"\x02" + bytes(31)
    assert msd(qel.Set1([])) == b"\x03" + bytes(31)
    assert msd(qel.Int8_(5)) == blake3(bytes([10, 5, 0, 0, 0]))
    assert msd([1, 2]) != msd([2, 1])
    d = msd(qel.Int64_(7))
    expected = bytearray(b"\x02" + bytes(31))
    for byte_index, x in enumerate(blake3(u64(0) + d)):
        expected[byte_index] ^= x
    assert msd([qel.Int64_(7)]) == bytes(expected)
    with pytest.raises(BaseException, match="^not implemented: `msd_hash` not implemented for this type: "):
        op(MSD)(qel.Decimal("1.5"))


WORD, EXCEL = bytes.fromhex("159a80cfb9"), bytes.fromhex("fc0366e2a7")


def record(code, content):
    return blake3(bytes([99]) + struct.pack("<H", code) + len(content).to_bytes(6, "little") + content)


def test_msd_hash_of_documents_and_images():
    content = bytes([20, 3]) + b"doc"
    word = v(bytes([44]) + WORD + dict1(s("content"), content))
    word_with_more = v(bytes([44]) + WORD + dict1(s("title"), s("t"), s("content"), content))
    excel = v(bytes([44]) + EXCEL + dict1(s("content"), content))
    assert msd(word) == msd(word_with_more) == record(3, b"doc")
    assert msd(excel) == record(4, b"doc")
    jpg = v(bytes([75, 2]) + struct.pack("<I", 3) + b"img")
    png = v(bytes([75, 3]) + struct.pack("<I", 3) + b"img")
    assert (msd(jpg), msd(png)) == (record(101, b"img"), record(102, b"img"))
    with pytest.raises(BaseException, match="^not yet implemented"):
        op(MSD)(v(bytes([44]) + TOKEN + dict1(s("content"), content)))
    with pytest.raises(BaseException, match="^not implemented: `msd_hash` is only implemented for some images"):
        op(MSD)(v(bytes([75, 8]) + s("graph")))


def test_blake3_digest_and_svg():
    assert bytes(op(BLAKE3_DIGEST)(None)) == blake3(bytes([7, 0]))
    assert bytes(op(BLAKE3_DIGEST)(qel.Int8_(5))) != bytes(op(BLAKE3_DIGEST)(qel.Int64_(5)))
    img = op(SVG)("not svg at all")
    assert b(img)[:2] == bytes([75, 6]) and b(img)[2:] == b(qel.StringShort("not svg at all"))


def test_hash_bytes_of_a_merkle_hash_drops_the_descriptor():
    r = op(MERKLE)(qel.Int64_(1))
    assert bytes(op(HASH_BYTES)(r)) == b(r)[7:]


# Hash entities carry types that the built-in table does not hold: the child process makes their
# tokens locally instead of asking the type store.
HASH_ENTITY_SCRIPT = r"""
import hashlib, qel
from small_blake3 import blake3
b = qel.as_bytes_for_real_no_shenanigans
def op(h): return qel.QelOpEmptyUID_("🧊-" + h + "-547665765756754367657671")
B3, SHA, SHA_VALUE, HB = "c1fab11f439684efeb76", "6226c9c8850f0cea5abf", "9156f6d1515625f8abb4", "81acc4c5778b787cf197"
e = op(SHA)(b"")
assert e.hash_hex == hashlib.sha256(b"").hexdigest(), e
assert bytes(op(HB)(op(B3)(b""))) == blake3(b"")
assert bytes(op(HB)(op(MERKLE := "a26fc8b4147b07622e10")([]))) == blake3(b"")
assert op(B3)(qel.BytesLong(b"xyz")) == op(B3)(qel.BytesShort(b"xyz"))
medium = bytes(65535)
assert op(SHA)(qel.BytesMedium(medium)).hash_hex == hashlib.sha256(medium).hexdigest()
assert op(SHA_VALUE)(b"ab").hash_hex == hashlib.sha256(bytes([20, 2]) + b"ab").hexdigest()
head = b(e)[:6]  # header 44 and the type token
def entity(value):
    key = bytes([17, 8]) + b"hash_hex"
    return qel.bytes_to_qel_value_(head + bytes([36, len(key) + len(value)]) + key + value)
def text(t):
    return bytes([17, len(t)]) + t.encode()
upper = entity(text(hashlib.sha256(b"q").hexdigest().upper()))
assert bytes(op(HB)(upper)) == hashlib.sha256(b"q").digest()
for bad in [text("ab" * 31), text("ab" * 33), text("zz" * 32), bytes([9, 5])]:
    try:
        op(HB)(entity(bad))
    except BaseException as exc:
        assert str(exc) == "Entity must have a valid 'hash_hex' field with 32-byte hex string", exc
    else:
        raise AssertionError(bad)
print("ok")
"""


def test_hash_entities():
    env = dict(os.environ, QEL_UNKNOWN_ENTITY_TYPE="generate")
    env["PYTHONPATH"] = os.pathsep.join([os.path.dirname(__file__), env.get("PYTHONPATH", "")])
    run = subprocess.run([sys.executable, "-c", HASH_ENTITY_SCRIPT], env=env, capture_output=True, text=True,
                         timeout=120)
    assert run.returncode == 0, run.stderr
    assert run.stdout.strip().endswith("ok")
