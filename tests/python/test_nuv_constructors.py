import struct

import pytest

import qel

b = qel.as_bytes_for_real_no_shenanigans


def op(h):
    return qel.QelOpEmptyUID_("🧊-" + h + "-547665765756754367657671")


P = op("af4175945f495e1d8a96")
H = "ab" * 32


def F(message):
    return "Failed to parse Nuv in 'parse_nuv': \"" + message + "\""


def failure(text):
    with pytest.raises(qel.PanicException) as e:
        P(text)
    return str(e.value)


@pytest.mark.parametrize("text, same_as", [
    ("Int(7)", "7"),
    ("Int(2 + 3)", "5"),
    ("Int(2**40)", "2**40"),
    ("Float(3)", "3.0"),
    ("Float(2.5)", "2.5"),
    ("Float(-170141183460469231731687303715884105728)", "-1.7014118346046923e38"),
    ("Array((1, 2))", "[1, 2]"),
    ("Array( [ 'a' ] )", "['a']"),
    ("String('abc')", "'abc'"),
    ("String( \"a'b\" )", "\"a'b\""),
])
def test_data_constructors(text, same_as):
    assert b(P(text)) == b(P(same_as))


def test_dict3_constructor_rebuilds_as_a_hashed_dict():
    d = P("Dict3({'a': 1})")
    assert b(d) != b(P("{'a': 1}"))
    assert b(P("Dict3({'a': 1})")) == b(op("9a0d50af9175ca2d38b9")(P("{'a': 1}")))


@pytest.mark.parametrize("text, expected", [
    (r"String(indented='  a\n  b\n  ')", "a\nb"),
    (r"String(linebreak='+', indented='  a+\n  b\n  c\n  ',)", "ab\nc"),
    ("String(\n  indented = 'x\\n',\n)", "x"),
])
def test_string_constructor_dedents(text, expected):
    assert str(P(text)) == expected


@pytest.mark.parametrize("text", [
    "Int('🗿-" + H + "')",
    'Int("🗿-' + H + '")',
    "Int(hash='🗿-" + H + "')",
    "Int( hash = '🗿-" + H + "', )",
])
def test_value_hash_constructors_of_one_kind_agree(text):
    assert b(P(text)) == bytes([86, 4, 12, 0, 0, 0, 0]) + bytes.fromhex(H)


@pytest.mark.parametrize("text, descriptor", [
    ("PngImage('🗿-" + H + "')", [6, 75, 3, 0, 0, 0]),
    ("Nil('🗿-" + H + "')", [4, 10, 0, 0, 0, 0]),
    ("Graph(hash='🗿-" + H + "')", [4, 6, 0, 0, 0, 0]),
])
def test_value_hash_kinds(text, descriptor):
    assert b(P(text)) == bytes([86] + descriptor) + bytes.fromhex(H)


@pytest.mark.parametrize("text, message", [
    ("Int(1.5)", "Int constructor expects an integer"),
    ("Int(1, 2)", "expected closing parenthesis in Int constructor"),
    ("Float('x')", "Float constructor expects a number"),
    ("Array({1})", "Array constructor expects an array or tuple"),
    ("Dict3([])", "Dict3 constructor expects a dictionary"),
    ("String('a', 'b')", "String constructor expects exactly one positional argument"),
    ("String()", "String constructor requires indented"),
    ("String(linebreak='x')", "String constructor requires indented"),
    ("String(indented='a', indented='b')", "invalid or duplicate String constructor argument"),
    ("String(width='a')", "invalid or duplicate String constructor argument"),
    ("String(indented 'a')", "expected equals in String constructor"),
    ("String(indented=1)", "expected string in String constructor"),
    ("String(indented='a' 'b')", "expected comma or closing String constructor parenthesis"),
    ("String(indented='a\\n b')", "invalid indented String constructor"),
    ("Int(hash='abc')", "invalid Qel value hash"),
    ("Int(hash 'x')", "expected equals after hash keyword"),
    ("Int(hash=1)", "expected quoted Qel value hash"),
    ("Int('🗿-" + H + "' 1)", "expected closing Qel value hash parenthesis"),
])
def test_constructor_refusals(text, message):
    assert failure(text) == F(message)
