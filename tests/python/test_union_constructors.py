import pytest

import qel

b = qel.as_bytes_for_real_no_shenanigans
HASH = "🗿-" + "ab" * 32
MERKLE = "🪨-" + "cd" * 32


@pytest.mark.parametrize("call, message", [
    (lambda: qel.Array(), "Array constructor requires either one positional argument or hash keyword argument"),
    (lambda: qel.Array(1, 2), "Array constructor accepts at most one argument, got 2"),
    (lambda: qel.Array([1], hash=HASH), "Array constructor with positional argument cannot have keyword arguments"),
    (lambda: qel.Set(x=1), "Set constructor with keyword arguments requires exactly one 'hash' argument"),
    (lambda: qel.Image(1), "UnionType Image can't be used as a constructor"),
    (lambda: qel.Int(hash=5), "Int constructor with hash argument requires a String hash"),
    (lambda: qel.Int(hash="abc"), "invalid hash string - must start with 🗿- or 🪨-"),
    (lambda: qel.Int(other=1), "Int constructor expects either one positional argument or hash=... keyword argument"),
    (lambda: qel.Float(), "Float constructor expects either one positional argument or hash=... keyword argument"),
    (lambda: qel.String("a", "b"), "String constructor accepts at most one argument, got 2"),
    (lambda: qel.String("a", x=1), "String constructor with positional argument cannot have keyword arguments"),
    (lambda: qel.String(5), "String constructor with one argument requires a String argument"),
    (lambda: qel.String(), "String constructor requires either one positional argument, 'hash' keyword argument, "
                           "or 'indented' keyword argument"),
    (lambda: qel.String(x=1), "String constructor with keyword arguments requires either 'hash' or 'indented' argument"),
    (lambda: qel.String(indented="x", linebreak=None, other=1),
     "Invalid keyword argument 'other' for String constructor with 'indented'. Valid keys: 'indented', 'linebreak'"),
    (lambda: qel.String(indented=5, other=1), "'indented' argument must be a string"),
    (lambda: qel.String(indented="\n  a\n  ", linebreak=5), "'linebreak' argument must be a string or None"),
    (lambda: qel.String(indented="a"), "Failed to parse indented string: "),
    (lambda: qel.QelOp("a", x=1), "QelOp constructor does not accept keyword arguments"),
    (lambda: qel.QelOp(), "QelOp constructor requires exactly one argument, got 0"),
    (lambda: qel.QelOp(5), "QelOp constructor requires a String argument"),
    (lambda: qel.Dict({}, {}), "Dict constructor requires exactly one argument, got 2"),
    (lambda: qel.Dict("abc"), "Dict constructor with String argument requires a valid hash string (🗿- or 🪨-)"),
    (lambda: qel.Graph(x=1), "Graph constructor does not accept keyword arguments"),
    (lambda: qel.Stream(), "Stream constructor requires exactly one UID argument, got 0"),
    (lambda: qel.Signal(5), "Signal constructor requires a String argument with valid UID format (🍃-)"),
    (lambda: qel.Dict[..., 'a': qel.Int],
     "arguments to Dict[ARGS] must be of the form Dict['field1': Int, 'field2': Float, ...]. The last element can "
     "be '...' to indicate an open-ended type."),
    (lambda: qel.Dict[qel.Int], "arguments to Dict[ARGS] must be of the form Dict["),
    (lambda: qel.Int[qel.Int], "Only Array, Set, Dict, Graph are supported for UnionType.__getitem__"),
    (lambda: qel.Graph[..., qel.Int], "The ellipsis in Graph[...] must be the final argument"),
    (lambda: qel.Graph[5], "Graph[...] expects EntityType or RefinedEntityType schemas, found 5"),
])
def test_misuse_raises_value_error(call, message):
    with pytest.raises(ValueError) as e:
        call()
    assert str(e.value).startswith(message)


def test_calls_build_values_of_their_kind():
    assert b(qel.Set()) == bytes([96, 0])
    assert b(qel.Set([1, 1, 2])) == b(qel.Set([1, 2]))
    assert b(qel.Array((1, 2))) == b(qel.Array([1, 2]))
    assert b(qel.Int("42")) == bytes([11]) + (42).to_bytes(8, "little")
    assert b(qel.Int(qel.Int8_(5))) == bytes([9, 5])  # no widening
    assert b(qel.Float("1e3")) == b(1000.0)
    assert b(qel.Dict([["a", 1]])) == b({"a": 1})
    assert str(qel.String(indented="\n  a\n  b\n  ")) == "a\nb"
    assert qel.QelOp("🧊-" + "0" * 20 + "-" + "0" * 24) == qel.QelOpEmptyUID_("🧊-" + "0" * 20 + "-" + "0" * 24)
    with pytest.raises(qel.PanicException, match="must start with 🗿- or 🧊-. Got: `abc`"):
        qel.QelOp("abc")
    with pytest.raises(qel.PanicException, match="Could not convert Any to Int: "):
        qel.Int(None)


def test_hash_texts_name_values_by_kind():
    # A hash text called with a number or container kind gives the hash value of that kind; the
    # String constructor keeps the text.
    assert type(qel.Int(HASH)).__name__ == "QelValueHash_"
    assert str(qel.String(HASH)) == HASH
    assert qel.Int(HASH).to_bytes()[:7] == bytes([86, 4, 12, 0, 0, 0, 0])
    assert qel.Float(hash=HASH).to_bytes()[:3] == bytes([86, 4, 13])
    assert qel.String(hash=HASH).to_bytes()[:3] == bytes([86, 4, 1])
    assert qel.Dict(HASH).to_bytes()[:3] == bytes([86, 4, 5])
    assert qel.Set(hash=MERKLE).to_bytes()[:3] == bytes([87, 4, 4])
    assert type(qel.Array(hash=MERKLE)).__name__ == "MerkleHash_"


def test_subscripts_build_refined_types():
    assert repr(qel.Dict['a': qel.Int, ...]) == "Dict['a': Int, ...]"
    assert repr(qel.Dict['a': qel.Int, 'b': qel.Float]) == "Dict['a': Int, 'b': Float]"
    assert repr(qel.Dict[...]) == "Dict[...]"
    assert repr(qel.Dict[qel.Int, qel.Float]) == "Dict[Int, Float]"
    assert repr(qel.Array[qel.Int]) == "Array[Int]"
    assert repr(qel.Set[qel.String]) == "Set[String]"
    assert b(qel.Array[qel.Int]) == bytes([66, 2]) + b(qel.Int)
    assert repr(qel.Graph[...]) == "Graph[...]"
    with pytest.raises(qel.PanicException, match="it must have exactly two elements"):
        qel.Dict[qel.Int, qel.Float, qel.Int]
    with pytest.raises(qel.PanicException, match="called `Option::unwrap\\(\\)` on a `None` value"):
        qel.Array[5]


def test_custom_wrapped_types():
    H = qel.CustomWrappedTypeType_("HTML")
    assert H.to_bytes() == bytes([91, 16, 151, 190, 173, 183]) and H.size() == 6
    assert repr(H) == "HTML"
    with pytest.raises(ValueError, match=r"^HTML takes exactly 1 argument \(0 given\)$"):
        H()
    with pytest.raises(ValueError, match=r"^HTML takes exactly 1 argument \(2 given\)$"):
        H("a", "b")
    with pytest.raises(ValueError, match="^HTML expected content of type String, got 5$"):
        H(5)
    with pytest.raises(ValueError, match="^CustomWrappedTypeType not found: 'Markdown'. Only registered custom types "
                                         "are allowed.$"):
        qel.CustomWrappedTypeType_("Markdown")
    w = H('a"&b')
    assert 'srcdoc="a&quot;&amp;b"' in w._repr_html_()
    assert w.type_name == "HTML" and str(w.content) == 'a"&b'
    assert w.size() == 6 + len(b('a"&b'))
    assert w == H('a"&b') and w != H("x")
    assert repr(H("x")) == "HTML('x')"
    doc = qel.CustomWrappedTypeType_("WordDocument")(b"\x01\x02")
    assert doc._repr_html_() is None and doc.type_name == "WordDocument"
    # Encodings the registry does not hold still print, by their bytes.
    unknown = qel.CustomWrappedType_.from_bytes(bytes([90, 1, 2, 3, 4, 5]) + b("x"))
    assert repr(unknown) == "CustomWrappedType([1, 2, 3, 4, 5])('x')"
    assert unknown._repr_html_() is None
    assert repr(qel.CustomWrappedTypeType_.from_bytes(bytes([91, 1, 2, 3, 4, 5, 9]))) == \
        "CustomType.<unknown encoding [1, 2, 3, 4, 5]>"
    with pytest.raises(ValueError):
        qel.CustomWrappedTypeType_.from_bytes(bytes([91, 1, 2]))


def test_graph_schemas_and_named_streams():
    event = qel.EntityType_("b4e859daed")
    assert repr(qel.Graph[event, ...]) == "Graph[ET.Event, ...]"
    assert qel.Graph[event, ...].to_bytes()[:3] == bytes([66, 12, 1])
    assert qel.Graph[event].to_bytes()[:3] == bytes([66, 12, 0])
    uid = "a1" * 10
    assert qel.Stream("🍃-" + uid) == qel.Stream(uid)
    with pytest.raises(TypeError):
        qel.Stream(5)
