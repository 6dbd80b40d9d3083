"""Query values: a value with optional type information of two values."""
import pytest

import qel


def test_query_without_type_information():
    q = qel.Query_(5)
    assert q.to_bytes() == bytes([111, 1, 13, 0, 0, 0, 7, 0, 10, 5, 0, 0, 0]) and q.size() == 13
    assert repr(q) == "Query(5)"
    assert q == qel.Query_(5, None) == qel.Query_(query_value=5, type_info=None)
    assert hash(q) == hash(qel.Query_(5, None))
    assert q.type_info() is None and q.query_value() == 5
    assert qel.Query_.__text_signature__ == "(query_value, type_info=None)"


def test_query_with_type_information():
    q = qel.Query_("x", [1, 2])
    assert repr(q) == "Query[1, 2]('x')"
    assert q == qel.Query_("x", (1, 2)) == qel.Query_[[1, 2]]("x")
    assert q != qel.Query_("x")
    info = bytes([40, 10, 10, 1, 0, 0, 0, 10, 2, 0, 0, 0])
    assert q.to_bytes()[6:18] == info and qel.Value(q.type_info()).to_bytes()[8:] == info and q.query_value() == "x"
    assert repr(qel.Query_[[1, 2]]) == "Query_[1, 2]"
    # calling a query keeps its type information
    again = q(7)
    assert type(again) is qel.Query_ and again == qel.Query_(7, [1, 2])
    assert qel.Query_(5)(6) == qel.Query_(6)
    with pytest.raises(TypeError):
        q < q


@pytest.mark.parametrize("call, message", [
    (lambda: qel.Query_(5, [1, 2, 3]), "Query type_info must contain exactly two values"),
    (lambda: qel.Query_(5, []), "Query type_info must contain exactly two values"),
    (lambda: qel.Query_(5, 7), "Query type_info must be None or a two-element list or tuple"),
    (lambda: qel.Query_[[1, 2, 3]], "Query_[...] requires exactly two type-info values"),
    (lambda: qel.Query_[7], "Query_[...] requires a two-element list or tuple"),
    (lambda: qel.Query(5, 6, 7), "Query expects query_value and optional type_info"),
    (lambda: qel.Query(), "Query expects query_value and optional type_info"),
    (lambda: qel.Query(5, x=1), "Query accepts only the type_info keyword argument"),
    (lambda: qel.Query(5, [1, 2], type_info=None), "Query received type_info both positionally and by keyword"),
    (lambda: qel.Query(5, 7), "Query type_info must be a two-element list or tuple"),
    (lambda: qel.Query(5, [1, 2, 3]), "Query type_info must contain exactly two values"),
])
def test_refusals(call, message):
    with pytest.raises(ValueError) as e:
        call()
    assert str(e.value) == message


def test_unconvertible_values_raise_the_conversion_message():
    with pytest.raises(ValueError):
        qel.Query_(object())
    with pytest.raises(ValueError):
        qel.Query_[[1, 2]](object())


def test_layout_type_call():
    assert qel.Query(5) == qel.Query_(5)
    assert qel.Query(5, None) == qel.Query_(5)
    assert qel.Query(5, [1, 2]) == qel.Query(5, type_info=(1, 2)) == qel.Query_(5, [1, 2])


def test_from_bytes():
    q = qel.Query_("x", [1, 2])
    assert qel.Query_.from_bytes(q.to_bytes()) == q
    for raw in [
        bytes([111, 1, 8, 0, 0, 0, 7, 0]),                      # no query value
        bytes([111, 1, 13, 0, 0, 0, 7, 0, 10, 5, 0, 0]),         # shorter than its size
        bytes([111, 1, 13, 0, 0, 0, 10, 5, 0, 0, 0, 7, 0]),      # type information that is no array
        bytes([111, 2, 13, 0, 0, 0, 7, 0, 10, 5, 0, 0, 0]),
        b"",
    ]:
        with pytest.raises(ValueError):
            qel.Query_.from_bytes(raw)
    with pytest.raises(TypeError, match="x"):
        qel.Query_.from_bytes("text")
