"""Ed25519 key pairs as entities, signatures over byte strings and key-pair checks."""
import pytest

import qel

U = lambda f: qel.QelOpEmptyUID_("🧊-" + f + "-547665765756754367657671")
ET = qel.EntityType
generate = U("83fa2b333b77ee452186")
is_valid = U("eeda9c5847ef535ed8ac")
sign = U("1f6f66cc1bf6b1e7f1f8")
verify = U("31c22a9cfc32222a04d6")


def panic_text(f, *args):
    with pytest.raises(qel.PanicException) as e:
        f(*args)
    return str(e.value)


def test_generated_pairs_sign_and_verify():
    kp, other = generate(None), generate(None)
    priv, pub = str(kp.private_key), str(kp.public_key)
    assert len(priv.encode()) == 72 and len(pub.encode()) == 69
    assert priv == priv.lower() and pub.startswith("🔑-")
    assert is_valid(kp) == True  # noqa: E712
    assert str(other.public_key) != pub and str(other.private_key) != priv
    s = sign(b"msg", kp)
    assert len(str(s.signature).encode()) == 133
    assert str(sign(b"msg", kp).signature) == str(s.signature)  # deterministic
    assert verify(b"msg", s, kp) == True  # noqa: E712
    assert verify(b"msh", s, kp) == False  # noqa: E712
    assert verify(b"msg", s, other) == False  # noqa: E712
    # Upper-case hex is read; a key entity with only the public half verifies.
    upper = ET.Ed25519Signature(signature="🔏-" + str(s.signature)[2:].upper())
    assert verify(b"msg", upper, ET.Ed25519KeyPair(public_key=pub.upper().replace("🔑-".upper(), "🔑-"))) == True  # noqa: E712


def test_malformed_keys_and_signatures():
    kp, other = generate(None), generate(None)
    priv, pub = str(kp.private_key), str(kp.public_key)
    sig = str(sign(b"m", kp).signature)
    for bad_pub in [str(other.public_key), pub[:-1], pub[:-2]]:
        assert is_valid(ET.Ed25519KeyPair(private_key=priv, public_key=bad_pub)) == False  # noqa: E712
    assert is_valid(ET.Ed25519KeyPair(private_key=priv)) == False  # noqa: E712
    assert panic_text(is_valid, ET.Ed25519KeyPair(private_key=priv, public_key=pub[2:])) == "public_key must start with '🔑-' prefix"
    for bad_sig in [sig[2:], sig[:-2], sig[:-1] + "g"]:
        assert verify(b"m", ET.Ed25519Signature(signature=bad_sig), kp) == False  # noqa: E712
    assert panic_text(verify, b"m", ET.Ed25519Signature(signature=sig), ET.Ed25519KeyPair(private_key=priv)) == \
        "Ed25519KeyPair must have 'public_key' field"
    assert panic_text(verify, b"m", ET.Ed25519Signature(other=1), kp) == "Ed25519Signature must have 'signature' field"


@pytest.mark.parametrize("kp, message", [
    (ET.Ed25519KeyPair(public_key="x"), "Ed25519KeyPair must have 'private_key' field"),
    (ET.Ed25519KeyPair(private_key=5), "private_key must be a String"),
    (ET.Ed25519KeyPair(private_key="ab" * 32), "private_key must start with '🗝️-' prefix"),
    (ET.Ed25519KeyPair(private_key="🗝️-" + "a" * 63), "Invalid hex string in private_key_hex"),
    (ET.Ed25519KeyPair(private_key="🗝️-" + "zz" * 32), "Invalid hex string in private_key_hex"),
    (ET.Ed25519KeyPair(private_key="🗝️-" + "ab" * 31), "Ed25519 private key must be exactly 32 bytes, got 31"),
])
def test_sign_refuses_a_bad_private_key(kp, message):
    assert panic_text(sign, b"m", kp) == message
