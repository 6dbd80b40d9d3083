"""Relation types, relations, relation triple types and their plus and minus forms."""
import os
import subprocess
import sys

import pytest

import qel

RT = qel.RelationType_("friend_of")
FRIEND_OF_TOKEN = bytes.fromhex("9bed0f87a7")


def test_relation_type_from_a_known_name():
    assert RT.to_bytes() == bytes([31]) + FRIEND_OF_TOKEN
    assert repr(RT) == "RT.friend_of" and RT.size() == 6
    assert qel.RelationType_(relation_type_name="friend_of") == RT


@pytest.mark.parametrize("name, error", [
    ("FriendOf", "💥💥 Relation type name must be in snake_case: FriendOf 💥💥"),
    ("_x", "💥💥 Relation type name must not start with '_': _x 💥💥"),
])
def test_refused_relation_type_names(name, error):
    with pytest.raises(ValueError) as e:
        qel.RelationType_(name)
    assert str(e.value) == error


def test_relation_instance_layout_accessors_and_text():
    r = qel.RelationInstance_(RT, qel.Int32_(1), "a")
    assert r.to_bytes() == bytes([50]) + FRIEND_OF_TOKEN + bytes([40, 8, 10, 1, 0, 0, 0, 17, 1, 97])
    assert r.size() == 16
    assert repr(r) == "RT.friend_of(1, 'a')"
    assert r.src() == 1 and r.trg() == "a"
    assert r.relation_type() == RT and r.relation_type_name() == "friend_of"
    assert qel.RelationInstance_(rt=RT, src=qel.Int32_(1), trg="a") == r


@pytest.mark.parametrize("second, head", [
    ("y", bytes([40, 255])),                                   # 252 + 3 bytes: the short form
    ("yy", bytes([41]) + (256).to_bytes(8, "little")),         # 252 + 4 bytes: the long form
])
def test_array_form_follows_the_payload_size(second, head):
    r = qel.RelationInstance_(RT, "x" * 250, second)
    b = r.to_bytes()
    assert b[6:6 + len(head)] == head and len(b) == 6 + len(head) + 252 + len(second) + 2
    assert r.src() == "x" * 250 and r.trg() == second
    assert repr(r).startswith("RT.friend_of(") and repr(r).endswith(f", '{second}')")


def test_plus_and_minus_forms_keep_token_and_array():
    r = qel.RelationInstance_(RT, "x" * 250, "yy")
    t = RT[qel.Int, qel.String]
    text = repr(r)
    cases = [
        (+r, qel.PlusRelationInstance_, 51, r, "+" + text),
        (-r, qel.MinusRelationInstance_, 52, r, "-" + text),
        (+t, qel.PlusRelationTripleType_, 54, t, "+RT.friend_of[Int, String]"),
        (-t, qel.MinusRelationTripleType_, 55, t, "-RT.friend_of[Int, String]"),
    ]
    for got, cls, header, source, text in cases:
        assert type(got) is cls
        assert got.to_bytes() == bytes([header]) + source.to_bytes()[1:]
        assert repr(got) == text
        assert got.relation_type() == RT and got.relation_type_name() == "friend_of"
    assert (-r).src() == "x" * 250 and (+t).trg_type() == qel.String
    # Built directly, the marked forms have the same bytes as the converted ones.
    assert qel.MinusRelationInstance_(RT, "x" * 250, "yy") == -r
    assert qel.PlusRelationTripleType_(RT, qel.Int, qel.String) == +t


def test_subscript_builds_the_triple_type():
    t = RT[qel.Int, qel.String]
    assert type(t) is qel.RelationTripleType_
    assert t.to_bytes() == qel.RelationTripleType_(RT, qel.Int, qel.String).to_bytes()
    assert t.to_bytes()[:6] == bytes([53]) + FRIEND_OF_TOKEN
    assert repr(t) == "RT.friend_of[Int, String]"
    assert t.src_type() == qel.Int and t.trg_type() == qel.String
    # A single key that is itself a pair counts as the two items.
    key = (qel.Int, qel.String)
    assert RT[key] == t


def test_subscript_refusals():
    with pytest.raises(TypeError, match="args"):
        RT[qel.Int]
    with pytest.raises(ValueError) as e:
        RT[1, 2, 3]
    assert str(e.value) == ("Incorrect number of arguments: Expected exactly 2 arguments when calling "
                            "`RT.some_rel_type[T1, T2]`, but got 3 instead. You provided (1, 2, 3).")
    with pytest.raises(ValueError, match="but got 1 instead. You provided \\(1,\\)."):
        RT[(1,)]


def test_complement_of_relation_type_and_triple_types():
    t = RT[qel.Int, qel.String]
    assert (~RT).to_bytes() == bytes([70, 4]) + RT.to_bytes()
    for x in (t, +t, -t):
        assert (~x).to_bytes() == bytes([70, 4]) + x.to_bytes()
    r = qel.RelationInstance_(RT, 1, 2)
    for op in (lambda: ~r, lambda: +(+r), lambda: -(-r), lambda: +(-t)):
        with pytest.raises(TypeError):
            op()


@pytest.mark.parametrize("build", [
    lambda: qel.RelationInstance_("friend_of", 1, 2),
    lambda: qel.RelationTripleType_(qel.Int, qel.Int, qel.Int),
    lambda: qel.RelationType_(5),
    lambda: qel.RelationInstance_(RT, 1),
])
def test_wrong_argument_kinds_are_type_errors(build):
    with pytest.raises(TypeError):
        build()


def test_unconvertible_elements_are_value_errors():
    with pytest.raises(ValueError):
        qel.RelationInstance_(RT, object(), 1)
    with pytest.raises(ValueError):
        RT[qel.Int, object()]


def test_shorthand_codes_of_triple_types():
    code = qel.get_or_generate_relation_triple_type_encoding_py(RT[qel.Int, qel.String])
    assert len(code) == 5 and all(0 <= c < 256 for c in code)
    assert qel.get_or_generate_relation_triple_type_encoding_py(qel.RelationTripleType_(RT, qel.Int, qel.String)) == code
    other = qel.get_or_generate_relation_triple_type_encoding_py(RT[qel.String, qel.Int])
    assert other != code


def test_relations_round_trip_through_bytes():
    for x in (qel.RelationInstance_(RT, 1, "a"), -qel.RelationInstance_(RT, 1, "a"), RT[qel.Int, qel.String]):
        back = type(x).from_bytes(x.to_bytes() + b"tail")
        assert back == x and hash(back) == hash(x) and repr(back) == repr(x)


def test_generated_relation_type_names():
    code = (
        "import qel\n"
        "rt = qel.RelationType_('works_at')\n"
        "r = qel.RelationInstance_(rt, qel.Int32_(1), 'a')\n"
        "t = rt[qel.Int, qel.String]\n"
        "print(repr(rt), rt.size(), repr(r), repr(-r), r.relation_type_name(), repr(-t), sep='|')\n"
    )
    out = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True,
                         env={**os.environ, "PYTHONPATH": ":".join(sys.path), "QEL_UNKNOWN_ENTITY_TYPE": "generate"})
    assert out.stdout.strip().split("|") == [
        "RT.works_at", "6", "RT.works_at(1, 'a')", "-RT.works_at(1, 'a')", "works_at", "-RT.works_at[Int, String]",
    ], out.stderr
