import pytest

import qel

b = qel.as_bytes_for_real_no_shenanigans
I = qel.Int64_


def op(h):
    return qel.QelOpEmptyUID_("🧊-" + h + "-547665765756754367657671")


C, CR, SSE = op("da272f73538f77d7185c"), op("476d530d9ac63bfe11a7"), op("61f17be632c624bbf352")


def raises(f):
    with pytest.raises(qel.PanicException) as e:
        f()
    return str(e.value)


# Typing of single cells, read as one line by parse_csv_rows.
@pytest.mark.parametrize(
    "cell,expected",
    [
        (" 7 ", I(7)),
        ("007", I(7)),
        ("-9223372036854775808", I(-(2**63))),
        ("+5", I(5)),
        ("9" * 20, "9" * 20),
        ("1e3", 1000.0),
        ("2.50", 2.5),
        (".5", 0.5),
        ("5.", 5.0),
        ("-1.5E-1", -0.15),
        ("1e", "1e"),
        ("e5", "e5"),
        ("0x10", "0x10"),
        ("1_000", "1_000"),
        ("-", "-"),
        ("true", True),
        ("True", "True"),
        ('"42"', "42"),
        ('" a "', " a "),
        ('"x""y"', 'x"y'),
        ('a"b,c"d', "ab,cd"),
        ("\u00a0x\t", "x"),
    ],
)
def test_cell_typing(cell, expected):
    assert b(CR(cell, True)) == b([[expected]])


def test_csv_rows():
    assert b(CR(' 7 ,"x""y",1e3,0x10,007,True', True)) == b([[I(7), 'x"y', 1000.0, "0x10", I(7), "True"]])
    assert b(CR("a,b\r\n1,2\n\n3\r", False)) == b([[I(1), I(2)], [""], [I(3)]])
    assert b(CR('a\n"x\ny"', True)) == b([["a"], ["x"], ["y"]])
    for content, first in [("", True), ("", False), ("a,b\n", False)]:
        assert b(CR(content, first)) == b([])


@pytest.mark.parametrize(
    "args,expected",
    [
        (("name,age\nBob,42",), [{"name": "Bob", "age": I(42)}]),
        (("1,2\n3,4",), [[I(1), I(2)], [I(3), I(4)]]),
        (("name,age",), [["name", "age"]]),
        (("name,age", True), []),
        (("1,2", True), []),
        (("a,b\n1,2", False), [["a", "b"], [I(1), I(2)]]),
        (("",), []),
        (("\n\n", True), []),
        (('"1",b\n1,2',), [{"1": I(1), "b": I(2)}]),
        (('a,b\r\n"x\r\ny",2\n\n\n3,4,5\r\n9',), [{"a": "x\r\ny", "b": I(2)}, {"a": I(3), "b": I(4)}, {"a": I(9), "b": ""}]),
        (("a\rb,c\n1,2",), [{"ab": I(1), "c": I(2)}]),
        (("1,2\n3", []), [{}, {}]),
    ],
)
def test_csv_records(args, expected):
    assert b(C(*args)) == b(expected)


def test_repeated_column_names_give_repeated_keys():
    got = C("1,2\n3", ["x", "y", "x"])
    assert b(got) == b(C("x,y,x\n1,2\n3", True)) == b(C("x,y,x\n1,2\n3"))
    assert len(got[0]) == 3


def test_header_array_must_hold_strings():
    assert raises(lambda: C("a,b", ["x", 5])) == "Invalid headers array: Header at index 1 must be a string"
    assert raises(lambda: C("", [1])) == "Invalid headers array: Header at index 0 must be a string"


def event(data="", name="message", id=None, retry=None):
    return {"event": name, "data": data, "id": id, "retry": retry}


@pytest.mark.parametrize(
    "text,events",
    [
        ("data: a\n: c\ndata: b\n\nretry: 3s\n", [event("a\nb")]),
        ("data: a\ndata: b", [event("a\nb")]),
        ("id: 1\ndata: x\n\n\n\ndata: y\n", [event("x", id="1"), event("y")]),
        (": only\n:comments\n", []),
        ("event: e\n", [event("", "e")]),
        ("event:\n", [event("", "")]),
        ("retry: 3000\n", [event(retry=I(3000))]),
        ("retry: -5\n", [event(retry=I(-5))]),
        ("retry:\nretry: +\nretry: 99999999999999999999\n", []),
        ("data:  x\n", [event(" x")]),
        ("data\n", [event("")]),
        ("data: a\r\n\r\ndata: b\rdata: c", [event("a"), event("b\nc")]),
        ("Data: x\nfoo: y\n", []),
        ("event: a\nevent: b\nid: 1\nid: 2\ndata: c:d\n", [event("c:d", "b", "2")]),
    ],
)
def test_sse_events(text, events):
    assert b(SSE(text)) == b(events)
