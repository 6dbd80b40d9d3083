import pytest

import qel

b = qel.as_bytes_for_real_no_shenanigans


def op(h):
    return qel.QelOpEmptyUID_("🧊-" + h + "-547665765756754367657671")


P = op("af4175945f495e1d8a96")
UID = "0102030405060708090a"


def F(message):
    return "Failed to parse Nuv in 'parse_nuv': \"" + message + "\""


def failure(text):
    with pytest.raises(qel.PanicException) as e:
        P(text)
    return str(e.value)


def test_type_names_share_one_token_space():
    et = b(P("ET.Person"))
    assert et == bytes.fromhex("1e7f7e33d836")
    assert b(P("Error.Person")) == bytes([60]) + et[1:]
    assert b(P("FX.Person")) == bytes([63]) + et[1:]
    assert b(P("RT.friend_of"))[0] == 31
    assert failure("RT.Person").startswith(F("invalid Nuv relation type: ")[:-1])
    assert b(P("ET('abcdef0123')")) == bytes.fromhex("1eabcdef0123")
    assert b(P("ET(  'abcdef0123'  )")) == bytes.fromhex("1eabcdef0123")
    assert b(P("[ET.Person, FX.Person]")) == b(P("[ET.Person, FX.Person]"))


def test_handles():
    assert b(P("TX('💳-" + "ab" * 12 + "')")) == bytes([29]) + bytes.fromhex("ab" * 12)
    assert b(P('TX("💳-' + "ab" * 12 + '")')) == bytes([29]) + bytes.fromhex("ab" * 12)
    for name, sub in [("DictDatabase", 4), ("ArrayDatabase", 32), ("RODezivDatabase", 10)]:
        assert b(P(f"{name}('🍃-{UID}')")) == bytes([81, sub]) + bytes.fromhex(UID)


@pytest.mark.parametrize("text, prefix", [
    ("ET('ABCDEF0123')", "invalid Nuv EntityType encoding: "),
    ("ET('abc')", "invalid Nuv EntityType encoding: "),
    ("ET('abcdef0123',)", "expected closing Nuv constructor parenthesis"),
    ("ET(abcdef0123)", "expected quoted Nuv constructor argument"),
    ("TX('💳-ab')", "invalid Nuv TX value: "),
    ("DictDatabase('🍃-" + UID[:-1] + "')", "invalid Nuv DictDatabase UID: "),
    ("ArrayDatabase('🍃-" + UID + "0')", "invalid Nuv ArrayDatabase UID: "),
])
def test_identity_form_refusals(text, prefix):
    message = failure(text)
    assert message.startswith(F(prefix)[:-1]), message


def test_names_must_follow_the_dot():
    for text in ["ET. Person", "ET.", "RT.", "FX.1"]:
        assert failure(text).startswith("Failed to parse Nuv in 'parse_nuv': ")
