"""Transaction identifiers, combined states and database handles; the handles' database members
run their effects through stand-ins, since the databases' own handlers are not built yet."""
import pytest

import qel

TX_TEXT = "💳-000102030405060708090A0B"
UID = "0123456789abcdef0123"


@pytest.fixture
def effects():
    """Stand-ins for pending effects: name -> callable(fx) -> result. Every call is recorded."""
    calls, handlers = [], {}

    def stand_in(name):
        def run(fx):
            calls.append((name, repr(fx)))
            return handlers[name](fx)
        return run

    class Table(dict):
        def __setitem__(self, name, fn):
            handlers[name] = fn
            super().__setitem__(name, stand_in(name))

    table = Table()
    qel.qel._stand_in_effects = table
    yield table, calls
    del qel.qel._stand_in_effects


def test_tx_round_trip_and_text_form():
    t = qel.TX_(TX_TEXT)
    assert repr(t) == "TX('💳-000102030405060708090a0b')"
    assert t.size() == 13 and t.to_bytes() == bytes([29, *range(12)])
    assert t == qel.TX_(uid=TX_TEXT.lower()) and hash(t) == hash(qel.TX_(TX_TEXT.lower()))
    assert qel.TX_.__text_signature__ == "(uid)"
    assert qel.TX_.from_bytes(t.to_bytes() + b"more").to_bytes() == t.to_bytes()
    with pytest.raises(ValueError):
        qel.TX_.from_bytes(t.to_bytes()[:12])
    with pytest.raises(TypeError):
        t < t


@pytest.mark.parametrize("text, message", [
    ("💳-g" + "0" * 23, "Error constructing valid TX: Invalid character 'g': all characters in tx_uid must be hex"),
    ("💳-0é" + "0" * 21, "Error constructing valid TX: Invalid character 'é': all characters in tx_uid must be hex"),
    ("💳-" + "0" * 23, "Invalid length: tx_uid must be of the form '💳-76af34350383f5B32d7e1234'"),
    ("💳_" + "0" * 23, "Invalid length: tx_uid must be of the form '💳-76af34350383f5B32d7e1234'"),
    ("💳_" + "0" * 24, "Invalid format: tx_uid must have '-' character after the emoji"),
    ("🍃-" + "0" * 24, "Invalid format: tx_uid must start with the card emoji '💳'"),
    ("ab", "Invalid format: tx_uid must start with the card emoji '💳'"),
])
def test_tx_refusals(text, message):
    with pytest.raises(ValueError) as e:
        qel.TX_(text)
    assert str(e.value) == message


def test_combined_state_has_only_a_text_form():
    c = qel.CombinedState_.from_bytes(b"\x00")
    assert repr(c) == "todo:repr🛑"
    assert c == c and not (c != c)
    other = qel.CombinedState_.from_bytes(b"\x00")
    for call in (c.size, c.to_bytes, lambda: hash(c), lambda: c == other):
        with pytest.raises(qel.PanicException, match="^not yet implemented$"):
            call()
    assert c != 5
    with pytest.raises(TypeError):
        qel.CombinedState_()


@pytest.mark.parametrize("cls, name, header", [
    (qel.DictDatabase_, "DictDatabase", (81, 4)),
    (qel.ArrayDatabase_, "ArrayDatabase", (81, 32)),
])
def test_memory_mapped_handles(cls, name, header):
    plain, prefixed = cls(UID.upper()), cls("🍃-" + UID)
    assert plain == prefixed and hash(plain) == hash(prefixed)
    assert repr(plain) == f"{name}('🍃-{UID}')"
    assert plain.to_bytes() == bytes(header) + bytes.fromhex(UID) and plain.size() == 12
    assert cls.__text_signature__ == "(uid)"
    assert cls.from_bytes(plain.to_bytes()) == plain
    for bad in [UID[:-1], "🍃" + UID, "🍃-" + UID + "0"]:
        with pytest.raises(ValueError) as e:
            cls(bad)
        assert str(e.value) == "InvalidUID: " + bad


def test_graph_database_handles():
    t = qel.TX_(TX_TEXT)
    db = qel.RODezivDatabase_("🍃-" + UID.upper())
    assert repr(db) == f"RODezivDatabase('🍃-{UID}')" and db.uid() == "🍃-" + UID and db.size() == 12
    s = qel.RODezivDatabaseState_("🍃-" + UID, t)
    assert s.size() == 24 and s.tx() == t and s.uid() == "🍃-" + UID
    assert repr(s) == f"RODezivDatabaseState('🍃-{UID}', TX('💳-000102030405060708090a0b'))"
    assert s.to_bytes() == bytes([81, 20]) + bytes.fromhex(UID) + bytes(range(12))
    assert qel.RODezivDatabaseState_.__text_signature__ == "(db, tx)"
    for make in (lambda: qel.RODezivDatabase_(UID), lambda: qel.RODezivDatabaseState_(UID, t)):
        with pytest.raises(ValueError):
            make()
    with pytest.raises(TypeError, match="tx"):
        qel.RODezivDatabaseState_("🍃-" + UID, TX_TEXT)


def test_dict_database_members_run_their_effects(effects):
    table, calls = effects
    d = qel.DictDatabase_(UID)
    table["QueryDB"] = lambda fx: 42
    table["UpdateDB"] = lambda fx: True
    assert d["k"] == 42
    d["k"] = [1]
    d.name = 7
    del d.name
    h = f"db=DictDatabase('🍃-{UID}')"
    assert calls == [
        ("QueryDB", f"FX.QueryDB({h}, get='k')"),
        ("UpdateDB", f"FX.UpdateDB({h}, insert={{'k': [1]}})"),
        ("UpdateDB", f"FX.UpdateDB({h}, insert={{'name': 7}})"),
        ("UpdateDB", f"FX.UpdateDB({h}, remove=['name'])"),
    ]
    with pytest.raises(AttributeError):
        d.name
    with pytest.raises(NotImplementedError, match="^can't delete item$"):
        del d["k"]
    assert len(calls) == 4


def test_dict_database_errors_and_exclusive_hold(effects):
    table, calls = effects
    d = qel.DictDatabase_(UID)
    missing = qel.ErrorWithoutUID_(qel.ErrorType_.new("QueryDB"), description="no such key")
    table["QueryDB"] = lambda fx: missing
    with pytest.raises(ValueError) as e:
        d["k"]
    assert e.value.args == (missing,)  # the error value object itself
    seen = []

    def reenter(fx):
        try:
            repr(d)
        except RuntimeError as e:
            seen.append(str(e))
        return True

    table["UpdateDB"] = reenter
    d.x = 1
    assert seen == ["Already mutably borrowed"]
    assert repr(d) == f"DictDatabase('🍃-{UID}')"  # the hold ends with the call
    with pytest.raises(ValueError):
        d[object()] = 1
    assert [c[0] for c in calls] == ["QueryDB", "UpdateDB"]


def test_array_database_members(effects):
    table, calls = effects
    a = qel.ArrayDatabase_(UID)
    table["UpdateDB"] = lambda fx: True
    table["DBSnapshot"] = lambda fx: [1, 2]
    table["QueryDB"] = lambda fx: 9
    assert a.append(1) is None and a.extend(iter([])) is None and a.extend((2, 3)) is None
    assert a.snapshot() == qel.to_qel_value([1, 2])
    assert a[-3] == 9
    h = f"db=ArrayDatabase('🍃-{UID}')"
    assert [c[1] for c in calls] == [
        f"FX.UpdateDB({h}, append=1)",
        f"FX.UpdateDB({h}, extend=[])",
        f"FX.UpdateDB({h}, extend=[2, 3])",
        f"FX.DBSnapshot({h})",
        f"FX.QueryDB({h}, get=-3)",
    ]
    with pytest.raises(TypeError, match="index"):
        a["x"]
    table["QueryDB"] = lambda fx: qel.ErrorWithoutUID_(qel.ErrorType_.new("QueryDB"), description="Index out of range")
    with pytest.raises(ValueError, match="Index out of range") as e:
        a[99]
    assert e.value.args == ("Error.QueryDB(description='Index out of range')",)

    def broken():
        yield 1
        raise KeyError("mid-iteration")

    with pytest.raises(KeyError):
        a.extend(broken())
    assert len(calls) == 6
    assert qel.ArrayDatabase_.snapshot.__doc__ == (
        "Get a snapshot of the current array state.\nDispatches through FX.DBSnapshot.")


def test_database_effects_without_stand_ins_are_not_built():
    with pytest.raises(qel.PanicException, match="^not yet implemented$"):
        qel.DictDatabase_(UID)["k"]
