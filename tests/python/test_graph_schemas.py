import os
import subprocess
import sys

import pytest

import qel

b = qel.as_bytes_for_real_no_shenanigans
v = qel.bytes_to_qel_value_


def op(h):
    return qel.QelOpEmptyUID_("🧊-" + h + "-547665765756754367657671")


UNIONIZE = "d72a9a978ed9ee23adb1"

TOK_A = b(qel.EntityType.A)[1:]
TOK_B = b(qel.EntityType.Z)[1:]


def graph_schema(open_, *entries):
    body = b"".join(entries)
    return v(bytes([66, 12, open_, 40, len(body)]) + body)


def bare(tok):
    return bytes([30]) + tok


def refined(tok, open_, uid, fields=b""):
    return bytes([66, 1]) + tok + bytes([open_, uid, 40, len(fields)]) + fields


def field(arity, name, tp):
    body = bytes([9, arity]) + b(name) + b(tp)
    return bytes([40, len(body)]) + body


def test_identity_codes_join_by_their_masks():
    # (lhs code, rhs code) -> merged code
    for x, y, want in [(2, 4, 6), (2, 3, 1), (7, 3, 3), (3, 3, 3), (1, 7, 1), (6, 2, 6)]:
        got = b(op(UNIONIZE)(graph_schema(0, refined(TOK_A, 0, x)), graph_schema(0, refined(TOK_A, 0, y))))
        assert bytes([66, 1]) + TOK_A + bytes([0, want]) in got, (x, y)


def test_bare_entries_and_openness():
    # A bare type merged with itself becomes a closed fieldless refined schema.
    got = b(op(UNIONIZE)(graph_schema(0, bare(TOK_A)), graph_schema(0, bare(TOK_A))))
    assert got == b(graph_schema(0, refined(TOK_A, 0, 1)))
    # A type listed on one side stays as it is when the other side is closed ...
    got = b(op(UNIONIZE)(graph_schema(0, bare(TOK_A)), graph_schema(0, bare(TOK_B))))
    assert got == b(graph_schema(0, bare(TOK_A), bare(TOK_B)))
    # ... and becomes unconstrained when the other side is open; the result is then open.
    got = b(op(UNIONIZE)(graph_schema(0, bare(TOK_A)), graph_schema(1)))
    assert got == b(graph_schema(1, refined(TOK_A, 1, 1)))


def test_fields_merge():
    lhs = graph_schema(0, refined(TOK_A, 0, 1, field(1, "x", qel.Int64) + field(1, "y", qel.Int64)
                                  + field(3, "s", qel.Int64)))
    rhs = graph_schema(0, refined(TOK_A, 0, 1, field(1, "x", qel.Float64) + field(2, "y", qel.Int64)
                                  + field(1, "z", qel.Int64)))
    got = op(UNIONIZE)(lhs, rhs)
    text = repr(got)
    # x joins its types, y disagrees in arity (dropped; schema opens), s and z turn optional
    # where they were required and keep their arity otherwise.
    want = graph_schema(0, refined(TOK_A, 1, 1, field(1, "x", op("3dba5fe8e50c2e1b0988")(qel.Int64, qel.Float64)) + field(3, "s", qel.Int64)
                                   + field(2, "z", qel.Int64)))
    assert b(got) == b(want), text
    same = op(UNIONIZE)(graph_schema(0, refined(TOK_A, 0, 1, field(1, "x", qel.Int64))),
                        graph_schema(0, refined(TOK_A, 0, 1, field(1, "x", qel.Int64))))
    assert b(same) == b(graph_schema(0, refined(TOK_A, 0, 1, field(1, "x", qel.Int64))))


IS_A = "a59d77c2b87bf669e4c6"
P = qel.EntityType_("7f7e33d836")
TOK_P = bytes.fromhex("7f7e33d836")
FRIEND = qel.RelationType_("friend_of")


def uid(n):
    return qel.EntityUid_(P, "🍃-" + f"{n:02x}" * 10)


def friends(tag):
    """uid 1 -> uid 2, and uid 1 -> a text; the text keeps each graph's hash its own."""
    return qel.Graph1_([qel.RelationInstance_(FRIEND, uid(1), uid(2)), qel.RelationInstance_(FRIEND, uid(1), tag)])


def person(open_, uid_spec, fields=b""):
    return v(refined(TOK_P, open_, uid_spec, fields))


@pytest.mark.parametrize("schema, expected", [
    (graph_schema(1), True),                                   # open: unlisted types pass
    (graph_schema(0), False),                                  # closed: they do not
    (graph_schema(0, bare(TOK_P)), False),                     # a bare entry admits no fields
    (graph_schema(0, refined(TOK_P, 1, 1)), True),
    (graph_schema(0, refined(TOK_P, 0, 2, field(3, "friend_of", op("3dba5fe8e50c2e1b0988")(P, qel.String)))), True),
    (graph_schema(0, refined(TOK_P, 0, 3, field(3, "friend_of", op("3dba5fe8e50c2e1b0988")(P, qel.String)))), False),
    (graph_schema(0, refined(TOK_P, 0, 1, field(3, "friend_of", P))), False),   # the text is no P
    (graph_schema(0, refined(TOK_P, 0, 1, field(1, "friend_of", P))), False),   # two ends for one value
])
def test_graph_against_graph_schemas(schema, expected):
    assert bool(op(IS_A)(friends("graph-schemas"), schema)) is expected


def test_graph_schema_edges():
    empty = qel.Graph1_([])
    assert bool(op(IS_A)(empty, graph_schema(0, bare(TOK_A)))) is True
    assert bool(op(IS_A)(5, graph_schema(1))) is False
    # An entity is first made into a graph by the graph update, which is not built yet.
    with pytest.raises(qel.PanicException, match="not yet implemented"):
        op(IS_A)(uid(1), graph_schema(1))


def test_graph_reference_against_entity_schemas():
    g = friends("graph-refs")
    g.add_to_graph_store()
    a, b_ = g[uid(1)], g[uid(2)]
    both = op("3dba5fe8e50c2e1b0988")(P, qel.String)
    assert bool(op(IS_A)(a, person(0, 2, field(3, "friend_of", both)))) is True
    assert bool(op(IS_A)(a, person(0, 2))) is False       # closed, and a has friends
    assert bool(op(IS_A)(b_, person(0, 2))) is True
    assert bool(op(IS_A)(b_, person(0, 3))) is False      # b carries a UID
    assert bool(op(IS_A)(a, person(0, 1, field(2, "friend_of", P)))) is False


INFER = "3f1238eed47bb566968b"


def test_inferred_graph_schemas():
    assert b(op(INFER)([]))[:3] == bytes([66, 12, 0])      # closed, no entries
    friend_types = op("3dba5fe8e50c2e1b0988")(P, qel.String)
    # uid 1 has two friends (a P and a text): a set-valued field; uid 2 has none.
    got = op(INFER)(friends("inferred"))
    assert b(got) == b(graph_schema(0, refined(TOK_P, 0, 2, field(3, "friend_of", friend_types)))), repr(got)
    # One entity made into a graph on its own: no relations, so the bare type.
    assert b(op(INFER)(uid(3))) == b(graph_schema(0, bare(TOK_P)))
    # Two instances with one friend each and one without any (and without UID): the field turns
    # optional, its type goes through the type union, the identity is left unconstrained.
    chain = qel.Graph1_([qel.RelationInstance_(FRIEND, uid(1), uid(2)), qel.RelationInstance_(FRIEND, uid(2), P())])
    got = op(INFER)(chain)
    twice = op("3dba5fe8e50c2e1b0988")(P, P)
    assert b(got) == b(graph_schema(0, refined(TOK_P, 0, 1, field(2, "friend_of", twice)))), repr(got)


INFER_SCHEMA = "1dfa133eda9eb82a3363"


def test_deprecated_inference_keeps_edge_order_and_warns(capfd):
    g = qel.Graph1_([qel.RelationInstance_(FRIEND, uid(1), "older"), qel.RelationInstance_(FRIEND, uid(1), uid(2))])
    old = op(INFER_SCHEMA)(g)
    assert "⚠️  Deprecation warning: `infer_schema` is deprecated; use `infer_graph_schema` instead.\n" in capfd.readouterr().err
    text_first = refined(TOK_P, 0, 2, field(3, "friend_of", op("3dba5fe8e50c2e1b0988")(qel.String, P)))
    assert text_first in b(old)
    # The current inference orders a field's member types by their encodings instead.
    assert b(op(INFER)(g)) == b(graph_schema(0, refined(TOK_P, 0, 2, field(3, "friend_of",
                                                                         op("3dba5fe8e50c2e1b0988")(P, qel.String)))))


EXPLAIN = "f0f02bacc331bdbb0732"

EXPLAIN_SCRIPT = r'''
import qel
b = qel.as_bytes_for_real_no_shenanigans
v = qel.bytes_to_qel_value_
op = lambda h: qel.QelOpEmptyUID_('🧊-' + h + '-547665765756754367657671')
P = qel.EntityType_("7f7e33d836")
F = qel.RelationType_("friend_of")
uid = lambda n: qel.EntityUid_(P, "🍃-" + f"{n:02x}" * 10)
g = qel.Graph1_([qel.RelationInstance_(F, uid(1), uid(2)), qel.RelationInstance_(F, uid(1), "explained")])
def field(arity, name, tp):
    body = bytes([9, arity]) + b(name) + b(tp)
    return bytes([40, len(body)]) + body
def person(uid_spec, fields=b""):
    body = bytes([66, 1]) + bytes.fromhex("7f7e33d836") + bytes([0, uid_spec, 40, len(fields)]) + fields
    return v(bytes([66, 12, 0, 40, len(body)]) + body)
def show(report):
    print(len(report), " || ".join(repr(report[i]).split("(")[0] + ": " + str(report[i].message)
                                   for i in range(len(report))))
ex = op("%s")
show(ex("x", v(bytes([66, 12, 0, 40, 0]))))
show(ex(g, v(bytes([66, 12, 1, 40, 0]))))
show(ex(g, v(bytes([66, 12, 0, 40, 0]))))
show(ex(g, person(3, field(1, "friend_of", P) + field(1, "age", qel.Int64))))
'''


def test_explained_findings():
    out = subprocess.run([sys.executable, "-c", EXPLAIN_SCRIPT % EXPLAIN], capture_output=True, text=True,
                         env={**os.environ, "PYTHONPATH": ":".join(sys.path), "QEL_UNKNOWN_ENTITY_TYPE": "generate"})
    lines = out.stdout.splitlines()
    assert len(lines) == 4, out.stderr
    not_graph, accepted, closed, fields = lines
    assert not_graph.startswith("1 ") and "UnexpectedEntityType" in not_graph
    assert "is not graph-shaped data; explain_is_a expects a Graph, RODezivDatabaseState, or Entity" in not_graph
    assert accepted == "0 "
    assert closed.startswith("1 ") and "is not permitted by this closed graph schema" in closed
    # Identity, arity (a set where one value is asked), type, and a required field that is absent.
    assert fields.startswith("4 "), fields
    for kind in ("UIDConstraintMismatch", "FieldArityMismatch", "FieldTypeMismatch", "MissingRequiredField"):
        assert kind in fields
    assert "requires no platonic UID, but the observed entity shape permits a platonic UID" in fields
    assert "must be required but is unordered_multiary" in fields
    assert "the field is absent from the observed entity shape" in fields
