"""Calling layout type objects and subscripting the two-byte ones."""
import re

import pytest

import qel

MOAI = "🗿-" + "ab" * 32
ROCK = "🪨-" + "cd" * 32


def encoding(value):
    # Value_ wraps a complete copy of any value: header 6/13, a u48 length, the value.
    return qel.Value(value).to_bytes()[8:]


@pytest.mark.parametrize(
    "call, message",
    [
        (lambda: qel.Int64(), "In constructor 'Int64': Expected exactly 1 positional argument"),
        (lambda: qel.Int64(1, x=2), "In constructor 'Int64': No keyword arguments allowed"),
        (lambda: qel.Float64(1.0), 'Calling constructor on this type "Float64" is not supported (yet?)'),
        (lambda: qel.Graph2(1), "💥 __call__ not implemented for this type: Graph2"),
        (lambda: qel.Nil("abc"), "In constructor 'Nil': String argument must be a valid hash format (🗿-... or 🪨-...)"),
        (lambda: qel.Nil(5), "In constructor 'Nil': Expected None, a Nil instance, or a valid hash string (🗿-... or 🪨-...)"),
        (lambda: qel.Array1(list(range(300))),
         "Array1 constructor: produced Array2 but Array1 was expected - the array content is too large to fit "
         "in Array1 (which uses u8 for length). Use Array2 or Array instead."),
        (lambda: qel.Array1(hash="x", y=1), "Array1 constructor with keyword arguments requires exactly one 'hash' argument"),
        (lambda: qel.Array1(), "Array1 constructor requires either one positional argument or hash keyword argument"),
        (lambda: qel.Set2(1, 2), "Set2 constructor accepts at most one argument, got 2"),
        (lambda: qel.Set2(hash=5), "Set2 constructor with hash argument requires a String hash"),
        (lambda: qel.Array2("abc"), "Array2 constructor with String argument requires a valid hash string (🗿- or 🪨-)"),
        (lambda: qel.Array2([1], x=1), "Array2 constructor does not accept keyword arguments (except for hash=... syntax)"),
        (lambda: qel.Dict1({}, x=1), "Dict1 constructor does not accept keyword arguments"),
        (lambda: qel.Dict2(), "Dict2 constructor requires exactly one argument, got 0"),
        (lambda: qel.Dict1({i: i for i in range(100)}),
         "Dict1 constructor: produced Dict2 but Dict1 was expected - the dictionary content is too large to fit "
         "in Dict1 (which uses u8 for size). Use Dict2 or Dict instead."),
        (lambda: qel.Set1(list(range(100))),
         "Set1 constructor: produced Set2 but Set1 was expected - the set content is too large to fit in Set1 "
         "(which uses u8 for size). Use Set2 or Set instead."),
        (lambda: qel.UnionType(ROCK), "In constructor 'UnionType': String argument must be a valid hash UID format"),
        (lambda: qel.SymbolicExpression(5), "In constructor 'SymbolicExpression': Expected exactly 1 positional argument of type String"),
        (lambda: qel.Time(qel.Float32), "In constructor 'Time': Expected a string argument"),
        (lambda: qel.Date(5), "In constructor 'Date': Expected a string argument"),
                (lambda: qel.TX(5), "TX constructor requires a string argument"),
        (lambda: qel.TX("💳-12"), "Invalid length: tx_uid must be of the form '💳-76af34350383f5B32d7e1234'"),
        (lambda: qel.EntityType(), "EntityType constructor: Use ET('<10 hexadecimal characters>') or ET(name='<entity type name>')"),
        (lambda: qel.EntityType(nam="X"), "EntityType constructor: Expected keyword argument 'name'"),
        (lambda: qel.PngImage(5), "In constructor 'PngImage': Expected exactly 1 positional argument of type bytes or String"),
        (lambda: qel.PDF(ROCK), "In constructor 'PDF': String argument must be a valid hash UID format"),
        (lambda: qel.SvgImage("<svg/>", hash=MOAI), "In constructor 'SvgImage': When using hash kwarg, no positional arguments allowed"),
        (lambda: qel.SvgImage(hash="x"),
         "In constructor 'SvgImage': hash kwarg must be a valid hash UID format: 🗿-<64 lowercase hex chars>"),
        (lambda: qel.SvgImage("<svg/>", x=1), "In constructor 'SvgImage': No keyword arguments allowed except 'hash'"),
        (lambda: qel.StreamNamed("x", a=1), "StreamNamed constructor does not accept keyword arguments"),
        (lambda: qel.StreamNamed(), "StreamNamed constructor requires exactly one UID argument, got 0"),
        (lambda: qel.Value(), "Value expects exactly one positional argument"),
        (lambda: qel.RODezivDatabaseState("x"),
         "In constructor 'RODezivDatabaseState': Expected exactly 2 positional arguments (db UID string, TX)"),
        (lambda: qel.RODezivDatabaseState("x", 5), "In constructor 'RODezivDatabaseState': Second argument must be a TX"),
    ],
)
def test_call_refusals(call, message):
    with pytest.raises(ValueError) as e:
        call()
    assert str(e.value) == message


@pytest.mark.parametrize("call, text", [
    (lambda: qel.Array1(5), "Could not convert Any to Array: Int32(5)"),
    (lambda: qel.Set2(5), "Could not convert Any to Set: Int32(5)"),
    (lambda: qel.Dict1(5), "Could not convert Any to Dict: Int32(5)"),
])
def test_conversion_operations_refuse_other_kinds(call, text):
    with pytest.raises(qel.PanicException, match=re.escape(text)):
        call()


def test_nil_and_hash_references():
    assert type(qel.Nil(None)).__name__ == "Nil_"
    nil_hash = encoding(qel.Nil(MOAI))
    assert nil_hash == bytes([86, 4, 10, 0, 0, 0, 0]) + bytes.fromhex("ab" * 32)
    merkle = encoding(qel.Array1(hash=ROCK))
    assert merkle == bytes([87, 4, 3, 0, 0, 0, 0]) + bytes.fromhex("cd" * 32)
    assert encoding(qel.Dict2(MOAI))[:7] == bytes([86, 4, 5, 0, 0, 0, 0])
    assert encoding(qel.IntersectionType(MOAI))[:7] == bytes([86, 5, 49, 0, 0, 0, 0])
    assert encoding(qel.Mp3Sound(MOAI))[:7] == bytes([86, 6, 76, 2, 0, 0, 0])
    assert encoding(qel.SvgImage(hash=MOAI))[:7] == bytes([86, 6, 75, 6, 0, 0, 0])


def test_container_forms():
    items = list(range(300))
    a2 = qel.Array2(items)
    assert type(a2).__name__ == "Array2_"
    small = qel.Array1([1, 2])
    assert type(small).__name__ == "Array1_"
    re_encoded = encoding(qel.Array2(small))
    assert re_encoded[0] == 41 and re_encoded[1:9] == (10).to_bytes(8, "little")
    assert encoding(qel.Array1("e\u0301a")) == bytes([40, 8, 17, 3]) + "e\u0301".encode() + bytes([17, 1]) + b"a"
    assert encoding(qel.Array1(b"\x01\x02")) == bytes([40, 4, 79, 1, 79, 2])
    # Distinct elements under semantic equality, first occurrence first.
    assert encoding(qel.Set1(["a", "b", "a"])) == bytes([96, 6, 17, 1]) + b"a" + bytes([17, 1]) + b"b"
    assert encoding(qel.Set2({5}))[:9] == bytes([97]) + (5).to_bytes(8, "little")
    assert type(qel.Dict1([[1, 2]])).__name__ == "Dict1_"


def test_scalars_and_media():
    # Integers go through the same Unix-time operation as floats.
    assert encoding(qel.Time(0)) == encoding(qel.Time(0.0))
    assert encoding(qel.Time(1_500_000_000)) == bytes([67]) + (150_000_000_000_000_000).to_bytes(8, "little", signed=True)
    assert encoding(qel.Date("2024-01-05"))[0] == 68
    assert encoding(qel.TX("💳-" + "0a" * 12)) == bytes([29]) + bytes([10] * 12)
    assert encoding(qel.EntityType("0123456789")) == bytes([30, 1, 0x23, 0x45, 0x67, 0x89])
    assert encoding(qel.PngImage(b"abc")) == bytes([75, 3, 3, 0, 0, 0]) + b"abc"
    assert encoding(qel.PDF(b"x")) == bytes([88, 1, 1, 0, 0, 0, 0, 0]) + b"x"
    assert encoding(qel.SvgImage("<s/>")) == bytes([75, 6, 17, 4]) + b"<s/>"
    uid = "🍃-" + "12" * 10
    assert encoding(qel.DictDatabase(uid)) == bytes([81, 4]) + bytes([0x12] * 10)
    tx = qel.TX("💳-" + "0b" * 12)
    assert encoding(qel.RODezivDatabaseState(uid, tx)) == bytes([81, 20]) + bytes([0x12] * 10) + bytes([11] * 12)
    assert encoding(qel.StringShort("hi")) == bytes([17, 2]) + b"hi"


def nil():
    return bytes([7, 0])


def s(text):
    return bytes([17, len(text)]) + text.encode()


def test_sequence_elements_and_names():
    seq = encoding(qel.Sequence['hello, ', 'name': qel.String])
    string_type = encoding(qel.String)
    first = s("hello, ") + nil() + nil()
    second = string_type + s("name") + nil()
    parts = bytes([40, len(first)]) + first + bytes([40, len(second)]) + second
    assert seq == bytes([70, 8, 40, len(parts)]) + parts


def test_sequence_forms():
    int_type = encoding(qel.Int)
    named = encoding(qel.Sequence['x': qel.Int: 5])
    assert named[4:] == bytes([40, len(int_type) + 8]) + int_type + s("x") + bytes([10, 5, 0, 0, 0])
    unnamed = encoding(qel.Sequence[qel.Int: 5])
    assert unnamed[4:] == bytes([40, len(int_type) + 7]) + int_type + nil() + bytes([10, 5, 0, 0, 0])
    listed = encoding(qel.Sequence[[qel.Int]])
    assert listed[4:] == bytes([40, len(int_type) + 4]) + int_type + nil() + nil()
    long_text = "x" * 300
    long_form = encoding(qel.Sequence[long_text])
    assert long_form[2] == 41 and long_form[11] == 41
    assert encoding(qel.Sequence[[]]) == bytes([70, 8, 40, 0])


@pytest.mark.parametrize("subscript, message", [
    (lambda: qel.Sequence['x':], "Sequence[...] slice must be of the form:\n- Sequence['name': Type] (named)\n"
     "- Sequence['name': Type : transform] (named with transform)\n- Sequence[Type : transform] (unnamed with transform)\n"
     "- Sequence['name': String, thereafter: '\\n'] (thereafter)"),
    (lambda: qel.Subsequence[5], "Subsequence[...] may contain only strings or types. Got: Int32(5)"),
    (lambda: qel.Subsequence['a': qel.Int: 1], "Subsequence[...] slice must be of the form Subsequence['hello, ', 'name': String]."),
    (lambda: qel.Repeated[qel.Int, 1, 2], "Repeated[...] must have one or two elements."),
    (lambda: qel.Repeated[5], "The first element of Repeated[...] must be a type."),
    (lambda: qel.Repeated[qel.Int, 1], "The second element of Repeated[...] must be a ZExpression."),
    (lambda: qel.Masked[qel.Int], "Masked[...] must have exactly two elements."),
    (lambda: qel.Masked['a':qel.Int, 'mask': qel.Int], "The first element of Masked[...] must be a type without a key."),
    (lambda: qel.Masked[qel.Int, qel.Int], "The second element of Masked[...] must be a key-value pair with 'mask' as the key."),
    (lambda: qel.Masked[qel.Int, 'other': qel.Int], "The key for the second element of Masked[...] must be 'mask'."),
    (lambda: qel.Masked[qel.Int, 5: qel.Int], "The key for the second element of Masked[...] must be 'mask'."),
    (lambda: qel.Masked[qel.Int, 'mask': 5], "The value for 'mask' in Masked[...] must be a type."),
    (lambda: qel.BoundedBy['a', 'b', 'c'], "BoundedBy[...] must be a tuple of 2 Strings"),
    (lambda: qel.EmbeddedList[5], "EmbeddedList[...] inner arg must be a type. Got: Int32(5)"),
    (lambda: qel.FindFirst[5], "FindFirst[...] must be a single Type"),
    (lambda: qel.EachLineStartsWith[5], "EachLineStartsWith[...] must be a string. Got: Int32(5)"),
    (lambda: qel.Graph2[1], "__getitem__ not implemented for this type: Graph2"),
])
def test_subscript_refusals(subscript, message):
    with pytest.raises(ValueError) as e:
        subscript()
    assert str(e.value) == message


def test_pattern_encodings():
    int_type = encoding(qel.Int)
    sub = encoding(qel.Subsequence['hello, ', 'name': qel.String])
    first = s("hello, ") + nil()
    second = encoding(qel.String) + s("name")
    assert sub[:2] == bytes([70, 22]) and sub[4:] == bytes([40, len(first)]) + first + bytes([40, len(second)]) + second
    rep = encoding(qel.Repeated[qel.Int])
    assert rep == bytes([70, 13]) + (len(int_type) + 2).to_bytes(6, "little") + int_type + nil()
    bounded = encoding(qel.BoundedBy['(', ')'])
    assert bounded == bytes([70, 7, 40, 6]) + s("(") + s(")")
    masked = encoding(qel.Masked[qel.Repeated[qel.Int], 'mask': qel.BoundedBy['(', ')']])
    assert masked[:2] == bytes([70, 21]) and masked[8:] == rep + bounded
    assert encoding(qel.FindFirst[qel.Int]) == bytes([70, 11]) + int_type
    assert encoding(qel.EmbeddedList[qel.Int]) == bytes([66, 9]) + int_type
    assert encoding(qel.EachLineStartsWith['> ']) == bytes([70, 9]) + s("> ")


def test_one_byte_objects_have_no_subscript():
    with pytest.raises(TypeError):
        qel.Int32[1]
