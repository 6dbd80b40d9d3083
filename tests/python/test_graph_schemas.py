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
