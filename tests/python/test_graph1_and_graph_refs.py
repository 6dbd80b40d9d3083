"""Graph1 graphs built from entities and relations, their block dump, atoms, hash and the graph
store; graph references into them (fields read by attribute) and into graph databases."""
import os
import subprocess
import sys
import threading

import pytest

import qel

P = qel.EntityType_("7f7e33d836")  # Person
FRIEND = qel.RelationType_("friend_of")
TX = qel.TX_("💳-000102030405060708090a0b")
DB = "🍃-" + "ab" * 10


def items(array):
    return [array[i] for i in range(len(array))]


def uid(n):
    return qel.EntityUid_(P, "🍃-" + f"{n:02x}" * 10)


def graph1_bytes(blocks=b"", hash_bytes=bytes(range(32))):
    return bytes([56]) + (32 + len(blocks) + 1).to_bytes(8, "little") + hash_bytes + blocks + b"\x00"


def friends_graph(tag):
    """a -> b and a -> a text value; `tag` makes the graph's content (and so its hash) unique."""
    a, b = uid(1), uid(2)
    return qel.Graph1_([qel.RelationInstance_(FRIEND, a, b), qel.RelationInstance_(FRIEND, a, tag)]), a, b


def test_empty_graph_from_bytes():
    g = qel.Graph1_.from_bytes(graph1_bytes())
    digits = bytes(range(32)).hex()
    assert g.repr_blocks() == f"Graph('🕸️-{digits}', blocks={{\n}})"
    assert g.blake3_hash() == "🗿-" + digits
    assert len(g.all_atoms()) == 0
    assert g.size() == 42 and g.to_bytes() == graph1_bytes()
    assert g.add_to_graph_store() is None
    assert qel.Graph1_.__text_signature__ == "(iterable)"


@pytest.mark.parametrize("data", [
    graph1_bytes()[:-1],                  # shorter than its count says
    graph1_bytes(bytes([2, 0])),          # a block of size 0 would never end the walk
    graph1_bytes(bytes([2, 9])),          # a block reaching past the value
    bytes([57]) + graph1_bytes()[1:],     # another layout
])
def test_from_bytes_refuses_graphs_the_readers_could_not_walk(data):
    with pytest.raises(ValueError):
        qel.Graph1_.from_bytes(data)


@pytest.mark.parametrize("patch", [bytes([2, 0, 1]), bytes([3, 0, 1]), bytes([2, 9, 1])])
def test_a_damaged_graph_inside_another_value_is_refused_too(patch):
    fine = graph1_bytes(bytes([2, 2, 1]))
    array = qel.to_qel_value([qel.Graph1_.from_bytes(fine)])
    b = array.to_bytes()
    at = b.index(fine) + 41
    assert type(array).from_bytes(b)[0].repr_blocks().count("\n") == 3
    with pytest.raises(ValueError, match="Graph1"):
        type(array).from_bytes(b[:at] + patch + b[at + 3:])


def test_block_dump_and_atoms():
    g, a, b = friends_graph("hello")
    lines = g.repr_blocks().split("\n")
    assert lines[0] == f"Graph('🕸️-{g.blake3_hash()[2:]}', blocks={{"
    assert lines[-1] == "})"
    assert lines[1] == "  (0, 16): ET.Person('🍃-01010101010101010101'),"
    assert lines[2].startswith("  (16, 21): EdgeListInt32LenU8Next(len=3, items=[(1, 74), (1, 122), (0, 0)]")
    assert "  (74, 14): RT.friend_of(src=0, trg=37)," in lines
    assert "  (99, 7): ValueNode('hello')," in lines
    atoms = items(g.all_atoms())
    assert [r._offset() for r in atoms] == [41, 78, 115, 140, 163]
    assert all(type(r) is qel.GraphRef_ and r._graph_partial_hash() == g.blake3_hash()[2:] for r in atoms)
    again, _, _ = friends_graph("hello")
    assert again == g and again.blake3_hash() == g.blake3_hash() and hash(again) == hash(g)
    assert friends_graph("other")[0].blake3_hash() != g.blake3_hash()


def test_lookup_by_identity_and_local_name():
    g, a, b = friends_graph("lookup")
    ref = g[a]
    assert type(ref) is qel.GraphRef_ and ref._offset() == 41
    numbered = qel.Graph1_([P()])  # an entity without identity gets local id 0
    assert numbered[qel.EntityLocalName_(P, 0)]._offset() == 41
    with pytest.raises(ValueError, match=r"^Key to some_graph\[key\] must be an EntityUid$"):
        g["a"]


@pytest.mark.parametrize("arg, error, message", [
    ({"a": 1}, TypeError, "'dict' object cannot be converted to 'Sequence'"),
    (5, TypeError, "'int' object cannot be converted to 'Sequence'"),
])
def test_constructor_takes_sequences(arg, error, message):
    with pytest.raises(error, match=message):
        qel.Graph1_(arg)


def test_constructor_reports_items_it_cannot_convert():
    class Odd:
        def __str__(self):
            return "odd one"

    class Mute:
        def __str__(self):
            raise RuntimeError

    with pytest.raises(TypeError, match="^Failed to convert the value to Any0_: odd one$"):
        qel.Graph1_([Odd()])
    with pytest.raises(ValueError, match="^Failed to get string representation of Python value$"):
        qel.Graph1_((Mute(),))


def test_fields_through_the_graph_store_on_any_thread():
    g, a, b = friends_graph("stored")
    ref = g[a]
    with pytest.raises(qel.PanicException, match="the graph may not be loaded"):
        ref.friend_of_
    g.add_to_graph_store()
    assert "ValueNode('stored')" in g.repr_blocks()
    seen = []
    worker = threading.Thread(target=lambda: seen.append(items(ref.friend_of_)))
    worker.start()
    worker.join()
    for values in (items(ref.friend_of_), seen[0]):
        # The entity stays a reference; the value node becomes its value.
        assert [type(v) for v in values] == [qel.GraphRef_, qel.StringShort_]
        assert values[0]._offset() == 78 and values[1] == "stored"
    with pytest.raises(ValueError) as e:
        ref.friend_of  # two relations: no single field
    assert type(e.value.args[0]).__name__ == "ErrorWithoutUID_"
    assert ref.size() == 41  # found by the ordinary lookup
    with pytest.raises(NotImplementedError, match="^IPython canary method not implemented$"):
        ref._ipython_canary_method_should_not_exist_


def test_graph_ref_protocol():
    raw = bytes([101]) + bytes(range(32)) + (41).to_bytes(8, "little")
    r = qel.GraphRef_.from_bytes(raw + bytes(9))
    assert r.size() == 41 and r.to_bytes() == raw
    assert r._offset() == 41 and r._graph_partial_hash() == bytes(range(32)).hex()
    assert r == qel.GraphRef_.from_bytes(raw) and hash(r) == hash(qel.GraphRef_.from_bytes(raw))
    assert qel.GraphRef_.__text_signature__ is None
    with pytest.raises(ValueError):
        qel.GraphRef_.from_bytes(raw[:40])


def test_graph_ref2():
    name = qel.EntityLocalName_(P, qel.Int64_(5))
    r = qel.GraphRef2_(name, db=DB, tx=TX)
    b = r.to_bytes()
    assert r.size() == 37 and b[-2:] == bytes([7, 0]) and b[16:22] == bytes([5, 0, 0, 0, 0, 0])
    assert repr(r) == f"GraphRef2(ET.Person(5), db='{DB}', tx=TX('💳-000102030405060708090a0b'))"
    assert r.__db_uid() == DB and r.__entity_type() == P and r.__entity_node_index() == 5
    assert r.__tx() == TX and type(r.__additional()) is qel.Nil_
    extra = qel.GraphRef2_(name, db=DB, tx=TX, additional=5)
    assert repr(extra).startswith("GraphRef2_(") and extra.__additional() == 5
    assert extra.size() == 35 + qel.to_qel_value(5).size()
    assert qel.GraphRef2_.from_bytes(b) == r
    with pytest.raises(ValueError):
        qel.GraphRef2_.from_bytes(b[:36])
    assert qel.GraphRef2_.__text_signature__ == "(entity_local_name, *, db, tx, additional=None)"


@pytest.mark.parametrize("local_name, db, message", [
    ("x", DB, "GraphRef2 constructor: EntityLocalName local_name must be a non-negative integer"),
    (-1, DB, "GraphRef2 constructor: entity_node_index must be a non-negative integer"),
    (qel.UInt64_(2**63), DB, "GraphRef2 constructor: entity_node_index too large for i64"),
    (2**48, DB, "GraphRef2 constructor: entity_node_index does not fit 48 bits"),
    ("x", "ab" * 10, "Invalid format: UID must start with the emoji '🍃'"),  # db is read first
])
def test_graph_ref2_refusals(local_name, db, message):
    with pytest.raises(ValueError) as e:
        qel.GraphRef2_(qel.EntityLocalName_(P, local_name), db=db, tx=TX)
    assert str(e.value) == message


def test_graph_ref2_arguments():
    name = qel.EntityLocalName_(P, 1)
    for call in (lambda: qel.GraphRef2_(name, DB, TX), lambda: qel.GraphRef2_(name, db=DB),
                 lambda: qel.GraphRef2_(name, db=DB, tx=TX, other=1), lambda: qel.GraphRef2_(P, db=DB, tx=TX),
                 lambda: qel.GraphRef2_(name, db=DB, tx="💳-000102030405060708090a0b")):
        with pytest.raises(TypeError):
            call()


def test_a_missing_node_answers_an_error_value():
    # The error type is not built in: the type store makes it up in this child.
    code = (
        "import qel\n"
        "P = qel.EntityType_('7f7e33d836')\n"
        "g = qel.Graph1_([qel.RelationInstance_(qel.RelationType_('friend_of'), qel.EntityUid_(P, '🍃-' + '01' * 10), 'v')])\n"
        "missing = g[qel.EntityUid_(P, '🍃-' + '09' * 10)]\n"
        "print(type(missing).__name__, repr(missing).split('(')[0])\n"
    )
    env = {**os.environ, "PYTHONPATH": ":".join(sys.path), "QEL_UNKNOWN_ENTITY_TYPE": "generate"}
    done = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True, env=env, timeout=120)
    assert done.returncode == 0, done.stderr[-2000:]
    assert done.stdout.split() == ["ErrorWithoutUID_", "Error.NoMatchingElementInGraph"]
