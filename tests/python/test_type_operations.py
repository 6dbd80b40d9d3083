import os
import subprocess
import sys

import pytest

import qel

b = qel.as_bytes_for_real_no_shenanigans
v = qel.bytes_to_qel_value_


def op(h):
    return qel.QelOpEmptyUID_("🧊-" + h + "-547665765756754367657671")


IS_A = "a59d77c2b87bf669e4c6"
LAYOUT_TYPE = "86cb8e47b519d7554d7e"
PRIMARY_TYPE = "0b0c438e88344020f481"
COMPLEMENT = "5e5264a78c4be47c38b2"
TYPE_UNION = "3dba5fe8e50c2e1b0988"
AMPERSAND = "d96be44cfed7bf96cf3d"


@pytest.mark.parametrize("value, tp, expected", [
    (qel.Int64_(3), qel.Int, True),
    (1.5, qel.Int, False),
    (1.5, qel.Float, True),
    (qel.Int64_(3), v(bytes.fromhex("302800")), False),   # empty union
    (qel.Int64_(3), v(bytes.fromhex("312800")), True),    # empty intersection
    (qel.Int64_(3), ~qel.Int, False),
    (qel.Int64_(3), ~qel.Float, True),
])
def test_is_a(value, tp, expected):
    assert bool(op(IS_A)(value, tp)) is expected


def test_layout_and_primary_type():
    assert b(op(LAYOUT_TYPE)(qel.Int8_(1))) == bytes.fromhex("2f0009")
    assert b(op(PRIMARY_TYPE)(qel.Int8_(1))) == b(qel.Int)
    assert b(op(PRIMARY_TYPE)(qel.Int)) == b(qel.Type)
    assert b(op(LAYOUT_TYPE)(qel.Int)) == bytes.fromhex("2f0030")


def test_complement():
    assert b(op(COMPLEMENT)(~qel.Int)) == b(qel.Int)
    assert b(op(COMPLEMENT)(True)) == b(False)


def test_operands_without_a_rule_give_the_not_implemented_error():
    # "MethodNotImplementedForType" is no built-in name: without a parent process only the
    # "generate" policy names it.
    code = (
        "import qel\n"
        "op = lambda h: qel.QelOpEmptyUID_('🧊-' + h + '-547665765756754367657671')\n"
        "for f, args in (('%s', (5,)), ('%s', ('a',)), ('%s', (1, 2)), ('%s', (qel.Int, True))):\n"
        "    try:\n"
        "        print(repr(op(f)(*args)).replace(chr(10), ' '))\n"
        "    except Exception as e:\n"
        "        print(type(e).__name__, str(e).replace(chr(10), ' '))\n"
    ) % (COMPLEMENT, COMPLEMENT, AMPERSAND, AMPERSAND)
    out = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True,
                         env={**os.environ, "PYTHONPATH": ":".join(sys.path), "QEL_UNKNOWN_ENTITY_TYPE": "generate"})
    lines = out.stdout.splitlines()
    assert len(lines) == 4, out.stderr
    for line in lines:
        assert "MethodNotImplementedForType" in line
    assert "unary_tilde_operator not implemented for type: Int" in lines[0]
    assert "unary_tilde_operator not implemented for type: String" in lines[1]
    assert "ampersand_operator is not implemented for the given types: Int" in lines[2]
    assert "ampersand_operator is not implemented for the given types: " in lines[3]


def test_type_union_and_ampersand():
    assert b(op(TYPE_UNION)(qel.Int64, qel.Int64)) == bytes.fromhex("3028032f000b")
    A = op(AMPERSAND)
    assert b(A(A(qel.Int, qel.String), qel.Bool)) == bytes([0x31, 0x28, 39]) + b(qel.Int) + b(qel.String) + b(qel.Bool)
    assert b(A(True, False)) == b(False)


STR_INT = b(qel.String) + b(qel.Int)  # the key and value types of Dict[String, Int]


@pytest.mark.parametrize("value, tp, expected", [
    # Each pair is taken by a method for its argument kinds; all give the general answers.
    (qel.Int64_(3), qel.Int64, True),
    ([1, 2], v(bytes([66, 2]) + b(qel.Int)), True),
    ([1, "a"], v(bytes([66, 2]) + b(qel.Int)), False),
    (None, v(bytes([66, 4]) + b(qel.Int)), True),
    ("a", v(bytes([66, 4]) + b(qel.Int)), False),
    ({"a": 1}, v(bytes([66, 6, 40, len(STR_INT)]) + STR_INT), True),
    ({"a": "b"}, v(bytes([66, 6, 40, len(STR_INT)]) + STR_INT), False),
    ("a", v(bytes([70, 1])), True),
], ids=lambda x: type(x).__name__)
def test_is_a_through_the_methods_for_fixed_kinds(value, tp, expected):
    assert bool(op(IS_A)(value, tp)) is expected


def test_union_of_two_unions_takes_their_members():
    members = b(qel.Int)[3:] + b(qel.Float)[3:]
    assert b(qel.Int)[1] == 40 and b(qel.Float)[1] == 40 and len(members) < 256
    assert b(op(TYPE_UNION)(qel.Int, qel.Float)) == bytes([48, 40, len(members)]) + members


PARSE_TYPES = "927060936bb21004580c"
RUST_TYPE_TEXT = "b9e737dd01b40a09c1f0"
INFER_REFINED_TYPE = "85aeaeeace0a2aabfa35"


def test_type_texts_through_dispatch():
    assert b(op(PARSE_TYPES)("Int_")) == b(qel.Int)
    with pytest.raises(qel.PanicException, match=(
            r"The type 'Int' is not recognized in 'parse_types_in_qel_function'\. Invalid type: 'Int'\. "
            r"Did you forget an underscore to use a Qel type in Rust\? e\.g\. 'Int_' in the signature of "
            r"your Qel Function\.")):
        op(PARSE_TYPES)("Int")
    assert str(op(RUST_TYPE_TEXT)(qel.Int64)) == "Int64_"
    assert str(op(RUST_TYPE_TEXT)(qel.EntityType_("b4e859daed"))) == "ET::Event"


@pytest.mark.parametrize("value, expected", [
    (5, qel.Int), (2.5, qel.Float), ("x", qel.String), (b"x", qel.Bytes), ([], qel.Array),
    ([1, 2], qel.Array[qel.Int]), ({}, qel.Dict), (set(), qel.Set),
], ids=repr)
def test_inferred_types_through_dispatch(value, expected):
    assert b(op(INFER_REFINED_TYPE)(value)) == b(expected)
