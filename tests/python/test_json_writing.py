import pytest

import qel

b = qel.as_bytes_for_real_no_shenanigans


def op(h):
    return qel.QelOpEmptyUID_("🧊-" + h + "-547665765756754367657671")


T, J, S = op("1e1491fee57af2a0a6ac"), op("8da1bad425c05d305257"), op("b1731097652a70c115f2")


def raises(f):
    with pytest.raises(qel.PanicException) as e:
        f()
    return str(e.value)


@pytest.mark.parametrize(
    "value,text",
    [
        (None, "null"),
        (True, "true"),
        (False, "false"),
        ({}, "{}"),
        ([], "[]"),
        (set(), "[]"),
        ({"a": 1}, '{"a": 1}'),
        ([1, 2, 3], "[1, 2, 3]"),
        ({"b": 1, "a": [None, {"c": set()}]}, '{"b": 1, "a": [null, {"c": []}]}'),
        (qel.Int128_(-(2**127)), "-170141183460469231731687303715884105728"),
        (qel.UInt64_(2**64 - 1), "18446744073709551615"),
        (qel.Float32_(0.1), "0.1"),
        (0.1, "0.1"),
        (2.5, "2.5"),
        (2.0, "2.0"),
        (-0.0, "-0.0"),
        (0.1 + 0.2, "0.30000000000000004"),
        (1e-7, "0.0000001"),
        (1e20, "100000000000000000000.0"),
        (1e23, "99999999999999991611392.0"),
        (float("nan"), "null"),
        ([float("inf"), float("-inf")], "[null, null]"),
        ("\"\\\n\x7f\u2028/", '"\\"\\\\\\n\\u007f\u2028/"'),
        ("\b\t\n\f\r\x00\x1b\x80\x9f\xa0é", '"\\b\\t\\n\\f\\r\\u0000\\u001b\\u0080\\u009f\xa0é"'),
        ({'k"\\\n': 1}, '{"k\\"\\\\\\n": 1}'),
    ],
)
def test_compact_text(value, text):
    assert str(T(value)) == text


def test_compact_text_reads_back_through_both_readers():
    value = {"a": [1, -2, 2.5, "x\n\u2028", None, True], "b": {"c": {}}, "d": "é😀\x7f"}
    text = str(T(value))
    assert b(J(text)) == b(S(text)) == b({"a": [qel.Int64_(1), qel.Int64_(-2), 2.5, "x\n\u2028", None, True], "b": {"c": {}}, "d": "é😀\x7f"})


@pytest.mark.parametrize(
    "value,width,text",
    [
        ({"k": "v" * 71}, 4, '{"k": "' + "v" * 71 + '"}'),
        ({"k": "v" * 72}, 4, '{\n    "k": "' + "v" * 72 + '"\n}'),
        ({"a": ["x" * 40, "y" * 40]}, 2, '{\n  "a": [\n    "' + "x" * 40 + '",\n    "' + "y" * 40 + '"\n  ]\n}'),
        ({"k": "v" * 72}, 0, '{\n"k": "' + "v" * 72 + '"\n}'),
        ([[1, 2]] * 16, 1, "[\n" + ",\n".join([" [1, 2]"] * 16) + "\n]"),
        ({1, 2}, 3, "[1, 2]"),
        ({}, 2, "{}"),
        ([], 2, "[]"),
        ("x", 2, '"x"'),
        (7, 2, "7"),
        (2.0, 2, "2.0"),
        (None, 2, "null"),
        ("x", -5, '"x"'),
    ],
)
def test_pretty_text(value, width, text):
    assert str(T(value, width)) == text


def test_pretty_breaks_every_level_that_is_too_long():
    inner = {"name": "n" * 30, "tags": ["t" * 30, "u" * 30]}
    text = str(T({"outer": [inner, {"k": 1}]}, 2))
    assert text == (
        '{\n  "outer": [\n    {\n      "name": "' + "n" * 30 + '",\n      "tags": ["' + "t" * 30 + '", "'
        + "u" * 30 + '"]\n    },\n    {"k": 1}\n  ]\n}'
    )


@pytest.mark.parametrize(
    "call,message",
    [
        (lambda: T({1: 2}), "❌ Dict keys must be strings: in to_json. Got "),
        (lambda: T({"a": {1: 2}}, 2), "❌ Dict keys must be strings: in to_json. Got "),
        (lambda: T(b"x"), "The type "),
        (lambda: T([1, [b"x"]]), "The type "),
        (lambda: T([1], -1), "Invalid indent width in to_json: -1"),
        (lambda: T({"a": 1}, 1025), "Invalid indent width in to_json: 1025"),
        (lambda: T([1], qel.UInt64_(2**64 - 1)), "called `Result::unwrap()` on an `Err` value: TryFromIntError(())"),
    ],
)
def test_refusals(call, message):
    assert raises(call).startswith(message)


def test_unserialisable_value_names_itself():
    assert raises(lambda: T(b"x")).endswith(" is not JSON serializable: in to_json")
