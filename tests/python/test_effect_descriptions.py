"""Effect descriptions built from typed arguments, and effect instances re-typed, inspected and run
against one input: nothing happens until `run`."""
import pytest

import qel

U = lambda f: qel.QelOpEmptyUID_("🧊-" + f + "-547665765756754367657671")
FX = qel.FXSymbolType_()
ET = qel.EntityType

to_fx_instance = U("f5b87d0a5ff08ebfd285")
save_to_local_file = U("1fac577962152abf832e")
read_from_clipboard = U("760aba31d00e028cc8e9")
change_type = U("31e3c031c3599e402a5f")
fx_type = U("3b414224f51d48579107")
input_ = U("9d3352eabc210fa4829c")


def test_read_from_clipboard_is_seven_bytes_without_fields():
    b = read_from_clipboard(None).to_bytes()
    assert len(b) == 7
    assert b[:2] == bytes([69, 35])
    assert b[2:] == FX.ReadFromClipboard.to_bytes()[1:]


@pytest.mark.parametrize(
    "op, args, fx, fields",
    [
        ("1fac577962152abf832e", ("x", "out.txt"), "SaveToLocalFile",
         {"content": "x", "path": "out.txt", "overwrite_existing": False}),
        ("1fac577962152abf832e", ("x", "d", True), "SaveToLocalFile",
         {"content": "x", "path": "d", "overwrite_existing": True}),
        ("1fac577962152abf832e", ("x", "d", "f.txt"), "SaveToLocalFile",
         {"content": "x", "path": "d", "filename": "f.txt", "overwrite_existing": False}),
        ("1fac577962152abf832e", ([1, 2], "d", "f.txt", True), "SaveToLocalFile",
         {"content": [1, 2], "path": "d", "filename": "f.txt", "overwrite_existing": True}),
        ("5e25061daf30a8124930", ("p",), "LoadFromLocalFile", {"path": "p"}),
        ("5e25061daf30a8124930", ("p", "f"), "LoadFromLocalFile", {"path": "p", "filename": "f"}),
        ("74c4809112b0c94111ee", ("clip",), "CopyToClipboard", {"content": "clip"}),
        ("7b326e8909d9c990787f", ({"k": 1},), "SaveToHashStore", {"value": {"k": 1}}),
        ("876e2d68260550b8a10d", ([1], "p", "f"), "AppendToNuvListFile", {"data": [1], "path": "p", "filename": "f"}),
        ("b52c15a1fed8db6b7b27", (3,), "Print", {"content": 3}),
        ("b52c15a1fed8db6b7b27", ("hi", "!"), "Print", {"content": "hi", "end": "!"}),
    ],
)
def test_constructors_write_their_fields_in_order(op, args, fx, fields):
    inst = U(op)(*args)
    assert repr(fx_type(inst)) == "FX." + fx
    ent = inst.extract_entity()
    assert list(ent.keys()) == list(fields)
    for k, v in fields.items():
        assert getattr(ent, k) == v


def test_fields_dict_is_short_below_256_payload_bytes_and_long_from_there():
    short = save_to_local_file("x", "p").to_bytes()
    assert short[1] == 44 and short[7] == 36
    long = save_to_local_file("x" * 300, "p").to_bytes()
    assert long[1] == 44 and long[7] == 37
    assert int.from_bytes(long[8:16], "little") == len(long) - 16


def test_to_fx_instance_wraps_any_entity_form_whole():
    for ent in (ET.Note(), ET.Note(a=1, b="two")):
        inst = to_fx_instance(ent)
        assert inst.to_bytes() == bytes([69]) + ent.to_bytes()
        assert fx_type(inst) == FX.Note


def test_change_type_keeps_form_and_fields_and_leaves_the_argument_alone():
    ent = ET.Note(a=1)
    before = ent.to_bytes()
    changed = change_type(ent, ET.Person)
    assert ent.to_bytes() == before
    assert changed.to_bytes()[0] == before[0]
    assert changed.to_bytes()[1:6] == ET.Person.to_bytes()[1:6]
    assert changed.to_bytes()[6:] == before[6:]
    bare = change_type(ET.Note(), ET.Person)
    assert bare.to_bytes() == bytes([35]) + ET.Person.to_bytes()[1:6]


def test_change_type_to_an_effect_type_makes_an_effect_instance():
    inst = change_type(ET.Note(duration=1), FX.Sleep)
    assert fx_type(inst) == FX.Sleep
    assert inst.extract_entity().duration == 1


@pytest.mark.parametrize("value", [5, "text", FX.Sleep])
def test_fx_type_refuses_what_is_not_an_effect_instance(value):
    with pytest.raises(qel.PanicException) as e:
        fx_type(value)
    assert str(e.value).startswith("called 'fx_type' QelOp on something that is not an FX instance. Got a ")


def test_input_runs_effects_in_order_and_hands_ops_the_input():
    out = input_(7, [])
    assert len(out) == 1 and out[0] == 7
    out = input_(7, [FX.Sleep(duration=-1)])
    assert len(out) == 2 and out[0] == 7
    assert "duration" in repr(out[1]) and "Error" in repr(out[1])
    # The op receives the input, not the first effect's result (an error value here): the entity
    # it wraps is a sleep that completes.
    out = input_(ET.Sleep(duration=0), [FX.Sleep(duration=-1), to_fx_instance])
    assert len(out) == 3 and out[0] == ET.Sleep(duration=0)
    assert "Error" in repr(out[1])
    assert "Sleep completed" in repr(out[2])


@pytest.mark.parametrize(
    "element, message",
    [
        (5, "Expected FXInstance or QelOp in fx_array in 'input' QelOp"),
        (U("3b414224f51d48579107"), "The QelOp in 'input' QelOp must return an FXInstance"),
    ],
)
def test_input_refuses_bad_elements(element, message):
    with pytest.raises(qel.PanicException) as e:
        input_(FX.Sleep(duration=0), [element])
    assert message in str(e.value)


# ---- Byte-level descriptions over database handles, hashes, images and entity references ----------

DB_UID = bytes(range(1, 11))
GRAPH_DB = bytes([81, 10]) + DB_UID
GRAPH_DB_STATE = bytes([81, 20]) + DB_UID + bytes(range(100, 112))
DICT_DB = bytes([81, 4]) + DB_UID
HASH = bytes([86]) + bytes(6) + bytes(range(32))
EMPTY_PNG = bytes([75, 3, 0, 0, 0, 0])


def value(b):
    return qel.bytes_to_qel_value_(b)


def instance_bytes(fx, *fields):
    """Header 69, an entity without identity of the effect's type and a Dict1 of the fields in order."""
    payload = b"".join(bytes([17, len(k)]) + k.encode() + v for k, v in fields)
    return bytes([69, 44]) + fx.to_bytes()[1:6] + bytes([36, len(payload)]) + payload


@pytest.mark.parametrize(
    "op, args, fx, fields",
    [
        # A database state describes the same history as its database: its transaction is dropped.
        ("1c72386b83a8f82225fd", (GRAPH_DB,), "RODezivHistory", [("db", GRAPH_DB)]),
        ("1c72386b83a8f82225fd", (GRAPH_DB_STATE,), "RODezivHistory", [("db", GRAPH_DB)]),
        ("1c72386b83a8f82225fd", (GRAPH_DB, "note"), "RODezivEntityHistory", [("db", GRAPH_DB), ("entity", "note")]),
        ("1c72386b83a8f82225fd", (GRAPH_DB_STATE, "note"), "RODezivEntityHistory",
         [("db", GRAPH_DB), ("entity", "note")]),
        ("1adee5295cfdff94cd37", (GRAPH_DB,), "LatestRODezivDatabaseState", [("db", GRAPH_DB)]),
        ("9bcd1b0372cd86edc9fe", (DICT_DB,), "DBSnapshot", [("db", DICT_DB)]),
        # The three forms of update_db agree, "db" first.
        ("a8d41f2c280bd47e5153", ("k5", DICT_DB), "UpdateDB", [("db", DICT_DB), ("insert", "k5")]),
        ("a8d41f2c280bd47e5153", ("k5 pairs", DICT_DB), "UpdateDB", [("db", DICT_DB), ("insert", "k5")]),
        ("a8d41f2c280bd47e5153", (5, DICT_DB, "k"), "UpdateDB", [("db", DICT_DB), ("insert", "k5")]),
        ("da6c90889417fe5ec8b2", (HASH,), "RetrieveFromHashStore", [("hash", HASH)]),
        ("74c4809112b0c94111ee", (EMPTY_PNG,), "CopyToClipboard", [("content", EMPTY_PNG)]),
        ("5b08c2231d051a7e8060", ("k5", "topic"), "Publish", [("content", "k5"), ("target", "topic")]),
    ],
)
def test_descriptions_copy_their_arguments_whole_in_field_order(op, args, fx, fields):
    named = {
        "note": ET.Note(x=1),
        "k5": {"k": 5},
        "k5 pairs": [["k", 5]],
        "topic": qel.EntityUid_(ET.Topic, "🍃-43657436A67864532541"),
    }

    def argument(a):
        if isinstance(a, bytes):
            return value(a)
        return named.get(a, a) if isinstance(a, str) else a

    def encoded(v):
        return v if isinstance(v, bytes) else qel.to_qel_value(named[v]).to_bytes()

    inst = U(op)(*map(argument, args))
    assert inst.to_bytes() == instance_bytes(getattr(FX, fx), *[(k, encoded(v)) for k, v in fields])


def test_update_db_refuses_an_array_that_is_not_made_of_pairs():
    with pytest.raises(qel.PanicException, match="^Expected an array of pairs in 'to_dict' qelop$"):
        U("a8d41f2c280bd47e5153")([1, 2], value(DICT_DB))


def test_a_panicking_op_in_input_still_fails_the_call():
    # The op's own panic comes back from the chain as an error value, which is no effect instance.
    with pytest.raises(qel.PanicException, match="The QelOp in 'input' QelOp must return an FXInstance"):
        input_(5, [fx_type])
