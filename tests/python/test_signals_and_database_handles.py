"""Reified signals and database handles: twelve-byte values named by a platonic UID."""
import pytest

import qel

HEX = "ab" * 10


@pytest.mark.parametrize("cls, name, header", [
    (qel.SignalReified_, "Signal", (65, 1)),
    (qel.GraphDatabase_, "GraphDatabase", (81, 64)),
    (qel.TabularDatabase_, "TabularDatabase", (81, 48)),
])
def test_uid_values(cls, name, header):
    plain, prefixed, upper = cls(HEX), cls("🍃-" + HEX), cls("🍃-" + HEX.upper())
    assert plain == prefixed == upper and hash(plain) == hash(upper)
    assert repr(plain) == f"{name}('🍃-{HEX}')"
    assert plain.to_bytes() == bytes(header) + bytes.fromhex(HEX) and plain.size() == 12
    assert cls(uid=HEX) == plain
    assert cls.__text_signature__ == "(uid)"
    assert plain != cls("cd" * 10)
    with pytest.raises(TypeError):
        plain < plain
    with pytest.raises(TypeError, match="uid"):
        cls(5)
    for bad in ["ab" * 9, HEX + "a", "ab" * 9 + "zz", "🍃" + HEX, "🍃-" + "ab" * 9, ""]:
        with pytest.raises(ValueError) as e:
            cls(bad)
        assert str(e.value) == "InvalidUID: " + bad


def test_kinds_with_the_same_uid_differ():
    assert qel.GraphDatabase_(HEX) != qel.TabularDatabase_(HEX)
    assert qel.SignalReified_(HEX) != qel.StreamNamed("🍃-" + HEX)
    assert qel.SignalReified_(HEX).to_bytes()[0] == 65


def test_from_bytes():
    tab = qel.TabularDatabase_(HEX).to_bytes()
    g = qel.GraphDatabase_.from_bytes(tab + b"ignored")
    assert type(g) is qel.GraphDatabase_ and g.to_bytes() == tab and g.to_bytes()[1] == 48
    s = qel.SignalReified_(HEX)
    assert qel.SignalReified_.from_bytes(s.to_bytes()) == s
    for cls in (qel.SignalReified_, qel.GraphDatabase_, qel.TabularDatabase_):
        with pytest.raises(ValueError):
            cls.from_bytes(tab[:11])
    with pytest.raises(ValueError):  # another family
        qel.SignalReified_.from_bytes(tab)
    with pytest.raises(ValueError):  # a database state is 24 bytes, not a twelve-byte handle
        qel.GraphDatabase_.from_bytes(bytes([81, 20]) + bytes(22))
    with pytest.raises(ValueError):
        qel.GraphDatabase_.from_bytes(s.to_bytes())


def test_signal_layout_type_call():
    assert qel.SignalReified(HEX) == qel.SignalReified_("🍃-" + HEX)
    with pytest.raises(ValueError) as e:
        qel.SignalReified("ab" * 9)
    assert str(e.value) == "InvalidUID: " + "ab" * 9
    for call, message in [
        (lambda: qel.SignalReified(), "In constructor 'SignalReified': Expected exactly 1 positional argument of type String"),
        (lambda: qel.SignalReified(5), "In constructor 'SignalReified': Expected exactly 1 positional argument of type String"),
        (lambda: qel.SignalReified(HEX, x=1), "In constructor 'SignalReified': No keyword arguments allowed"),
    ]:
        with pytest.raises(ValueError) as e:
            call()
        assert str(e.value) == message
