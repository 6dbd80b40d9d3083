"""Graph2 values as Python sees them: bytes in and out, size, the fixed text form, hash and
equality by encoding."""
import pytest

import qel


def graph2(total=47, first=46, tail=b"\x00"):
    return bytes([83, 2]) + bytes(32) + total.to_bytes(6, "little") + first.to_bytes(6, "little") + tail


def test_graph2_round_trip_size_text_and_hash():
    b = graph2()
    g = qel.Graph2_.from_bytes(b)
    assert g.size() == 47
    assert g.to_bytes() == b
    assert repr(g) == "Graph2(todo:repr🛑)"
    assert g == qel.Graph2_.from_bytes(b) and not (g != qel.Graph2_.from_bytes(b))
    assert hash(g) == hash(qel.Graph2_.from_bytes(b))
    # Bytes after the declared size are not part of the value.
    assert qel.Graph2_.from_bytes(b + b"junk").to_bytes() == b


def test_graph2_equality_is_by_encoding_and_class():
    a = qel.Graph2_.from_bytes(graph2())
    b = qel.Graph2_.from_bytes(graph2(total=48, tail=b"\xfc\x00"))
    assert a != b and b.size() == 48
    assert a.__eq__(b"x") is NotImplemented
    with pytest.raises(TypeError):
        a < b


@pytest.mark.parametrize("data", [
    graph2()[:46],                    # shorter than the declared size
    graph2()[:30],                    # no room for the header
    graph2(total=10),                 # a total smaller than the header
    bytes([83, 3]) + graph2()[2:],    # another layout
])
def test_graph2_from_bytes_refuses_what_its_header_cannot_hold(data):
    with pytest.raises(ValueError):
        qel.Graph2_.from_bytes(data)


def test_graph2_has_no_constructor():
    with pytest.raises(TypeError, match="No constructor defined for Graph2_"):
        qel.Graph2_()
    with pytest.raises(TypeError):
        qel.Graph2_.from_bytes("text")


@pytest.mark.parametrize("data, text, open_ended", [
    (bytes([66, 12, 0, 40, 0]), "Graph[]", False),
    (bytes([66, 12, 1, 40, 0]), "Graph[...]", True),
    # One entry, the built-in entity type Person (header 30 and its token).
    (bytes([66, 12, 0, 40, 6, 30, 0x7f, 0x7e, 0x33, 0xd8, 0x36]), "Graph[ET.Person]", False),
])
def test_graph_schema_from_bytes(data, text, open_ended):
    g = qel.RefinedGraphType_.from_bytes(data)
    assert repr(g) == text
    assert g.size() == len(data) and g.to_bytes() == data
    assert g.is_open_ended() is open_ended
    schemas = g.entity_schemas()
    assert type(schemas) is qel.Array1_ and schemas.to_bytes() == data[3:]
    assert g == qel.RefinedGraphType_.from_bytes(data) and hash(g) == hash(qel.RefinedGraphType_.from_bytes(data))


def test_graph_schema_compares_by_encoding_and_has_no_constructor():
    closed = qel.RefinedGraphType_.from_bytes(bytes([66, 12, 0, 40, 0]))
    open_ = qel.RefinedGraphType_.from_bytes(bytes([66, 12, 1, 40, 0]))
    assert closed != open_
    assert closed.__eq__(qel.Graph2_) is NotImplemented
    with pytest.raises(TypeError, match="No constructor defined for RefinedGraphType_"):
        qel.RefinedGraphType_()


def test_graph_schema_whose_entries_are_no_array_stops_when_read():
    g = qel.RefinedGraphType_.from_bytes(bytes([66, 12, 0, 79, 0]))
    with pytest.raises(qel.PanicException, match="RefinedGraphType entity_schemas must be an Array"):
        g.entity_schemas()
    for short in (bytes([66, 12, 0, 40]), bytes([66, 12, 0, 40, 6, 30])):
        with pytest.raises(ValueError):
            qel.RefinedGraphType_.from_bytes(short)
