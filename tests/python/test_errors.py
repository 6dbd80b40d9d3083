import pytest

import qel

E = qel.ErrorType_.new("Foo")
UID = "🍃-" + "AB" * 10
HASH = "🗿-" + "ab" * 32


def test_error_type_layout_and_protocol():
    assert E.size() == 6
    assert E.to_bytes()[0] == 60
    assert repr(E) == "Error.Foo"
    assert E == qel.ErrorType_.new("Foo") and E != qel.ErrorType_.new("Event")
    assert hash(E) == hash(qel.ErrorType_.from_bytes(E.to_bytes()))
    assert qel.ErrorType_.from_bytes(E.to_bytes() + b"more") == E
    for bad in [E.to_bytes()[:5], bytes([61]) + E.to_bytes()[1:]]:
        with pytest.raises(ValueError):
            qel.ErrorType_.from_bytes(bad)
    assert (~E).to_bytes() == bytes([70, 4]) + E.to_bytes()
    assert type(~E).__name__ == "ComplementType_"
    with pytest.raises(TypeError, match="No constructor defined for ErrorType_"):
        qel.ErrorType_()
    with pytest.raises(TypeError, match="argument 'error_type_name'"):
        qel.ErrorType_.new(5)
    # The type store's reason follows the constructor's text.
    with pytest.raises(ValueError, match="^ErrorType: Could not get or generate encoding in constructor: .+"):
        qel.ErrorType_.new("not pascal case")


def test_errors_without_identity():
    e = qel.ErrorWithoutUID_(E)
    assert e.to_bytes() == bytes([74, 1]) + E.to_bytes()[1:] + bytes([36, 0])
    assert e.size() == 9
    assert not e and not qel.ErrorWithoutUID_(E, what="x")
    assert repr(e) == str(e) == "Error.Foo()"
    assert e.error_type() == E
    # Keywords are stored as they come: no normalisation of names.
    raw = qel.ErrorWithoutUID_(E, x__={"a": 1})
    assert raw.x__ == {"a": 1}
    assert qel.ErrorWithoutUID_(err_type=E, b=2).b == 2
    with pytest.raises(TypeError, match="argument 'err_type'"):
        qel.ErrorWithoutUID_(5)
    with pytest.raises(ValueError):
        qel.ErrorWithoutUID_(E, f=object())


def test_errors_with_identity_and_uid_texts():
    u = qel.ErrorWithUID_(E, UID)
    assert u.size() == 19
    assert u.uid() == "🍃-" + "ab" * 10
    assert repr(u) == "Error.Foo('🍃-abababababababababab')"
    assert repr(qel.ErrorWithUID_(E, UID, a=1)) == "Error.Foo('🍃-abababababababababab', a=1)"
    length = "The input string must have exactly 22 characters. Input was: "
    cases = [
        ("🍃-" + "0" * 19, length + "🍃-" + "0" * 19),
        ("🍃-" + "0" * 21, length + "🍃-" + "0" * 21),
        ("🗿-" + "0" * 20, "The input string must start with '🍃-'. Input was: 🗿-" + "0" * 20),
        ("🍃-zz" + "0" * 18, "ErrorType: Could not convert hex characters to byte"),
    ]
    for text, message in cases:
        with pytest.raises(ValueError) as info:
            qel.ErrorWithUID_(E, text)
        assert str(info.value) == message
    with pytest.raises(TypeError, match="argument 'uid'"):
        qel.ErrorWithUID_(E, 5)


def test_fields_as_attributes_and_iterators():
    e = E(what="boom", keys="shadowed", n=3)
    assert (e.what, e.n) == ("boom", 3)
    assert callable(e.keys)  # a method shadows the field of the same name
    with pytest.raises(KeyError) as info:
        e.missing
    assert info.value.args == ("missing",)
    assert isinstance(info.value, AttributeError)
    assert not hasattr(e, "missing")
    assert getattr(e, "missing", 7) == 7
    assert not hasattr(e, "_ipython_canary_method_should_not_exist_")
    assert e.fields() == {"what": "boom", "keys": "shadowed", "n": 3}
    # The iterators keep the error alive: the temporary error object is gone at once.
    keys = E(a=1, b=2).keys()
    items = E(a=1, b=2).items()
    values = E(a=1, b=2).values()
    assert [keys._next_for_patching_() for _ in range(2)] == ["a", "b"]
    assert items._next_for_patching_() == ("a", 1)
    assert values._next_for_patching_() == 1
    with pytest.raises(StopIteration):
        keys._next_for_patching_()


def test_equality_hash_and_bytes():
    a, b = E(x=1, y=2), E(x=1, y=2)
    assert a == b and hash(a) == hash(b)
    assert a != E(y=2, x=1)  # bytes decide: the order of the fields counts
    assert qel.ErrorWithoutUID_(E) != qel.ErrorWithUID_(E, UID)
    assert (a == 5) is False
    with pytest.raises(TypeError):
        a < b
    for cls, value in [(qel.ErrorWithoutUID_, a), (qel.ErrorWithUID_, qel.ErrorWithUID_(E, UID, z=[1, 2]))]:
        data = value.to_bytes()
        assert cls.from_bytes(data) == value
        for bad in [data[:-1], data + b"\x00", data[:7 if cls is qel.ErrorWithoutUID_ else 17] + bytes([17, 1, 97])]:
            with pytest.raises(ValueError):
                cls.from_bytes(bad)
    # An error nested in another value is checked the same way.
    not_a_dict = bytes([74, 1]) + E.to_bytes()[1:] + bytes([17, 1, 97])
    with pytest.raises(ValueError, match="fields must be a Dict1 or a Dict2, not StringShort"):
        qel.Array1_.from_bytes(bytes([40, len(not_a_dict)]) + not_a_dict)
    assert qel.Array1_.from_bytes(bytes([40, len(a.to_bytes())]) + a.to_bytes())[0] == a


def test_calling_an_error_type():
    assert E().to_bytes() == qel.ErrorWithoutUID_(E).to_bytes()
    assert E(x_={}).to_bytes()[7:] == bytes([36, 6, 17, 2, 120, 95, 96, 0])
    assert type(E(x_=[1])).__name__ == "ErrorWithoutUID_"
    with_uid = E(UID, a=1)
    assert type(with_uid).__name__ == "ErrorWithUID_" and with_uid.uid() == "🍃-" + "ab" * 10
    value_hash = E(HASH, x__=1)  # keywords are not looked at
    assert qel.as_bytes_for_real_no_shenanigans(value_hash) == (
        bytes([86, 3]) + E.to_bytes()[1:] + bytes.fromhex("ab" * 32))
    cases = [
        ((1, 2), {}, "ErrorType can only be called with a UID as a single positional argument. It was called with "
                     "multiple positional arguments."),
        ((), {"x__": [1]}, "Invalid field name 'x__': field names can have at most one trailing underscore"),
        (("🍃-zz" + "0" * 18,), {}, "The input string must be a valid hex string. Input was: 🍃-zz" + "0" * 18),
        (("🍃-" + "0" * 19 + "g",), {}, "The input string must be a valid hex string. Input was: 🍃-" + "0" * 19 + "g"),
        ((), {"x_": {"a": 1}}, "Field 'x_' ends with '_' but has non-empty Dict value. Underscore-suffixed fields "
                               "must be Arrays, Sets, or empty Dicts."),
        ((), {"x_": 1}, "Field 'x_' ends with '_' but has invalid value type. Underscore-suffixed fields must be "
                        "Arrays, Sets, or empty Dicts."),
    ]
    for args, kwargs, message in cases:
        with pytest.raises(ValueError) as info:
            E(*args, **kwargs)
        assert str(info.value) == message
    # The positional argument is examined before the fields.
    with pytest.raises(TypeError, match="argument 'uid'"):
        E(5, x__=1)


def test_results_stay_valid_when_python_code_runs_during_the_call():
    made = []

    def items():
        for i in range(3):
            made.append(qel.ErrorWithoutUID_(E, kept="still here " * 4))
            yield i

    # A value object made while the keywords are converted keeps its own bytes.
    result = E(a=(i for i in items()), b="after")
    assert result.b == "after" and result.a == [0, 1, 2]
    assert [m.kept for m in made] == ["still here " * 4] * 3


def test_refining_an_error_type():
    open_type = E[...]
    assert type(open_type).__name__ == "RefinedErrorType_"
    assert open_type.to_bytes() == bytes([66, 10]) + E.to_bytes()[1:] + bytes([1, 1, 40, 0])
    # bytes 7 and 8: the open flag and the UID flag
    flags = [
        (E[qel.UID], (0, 2)),
        (E[~qel.UID,], (0, 3)),
        (E[()], (0, 1)),
        (E["a": qel.Int], (0, 1)),
        (E[qel.UID, "a": qel.Int, ..., ...], (1, 2)),
    ]
    for refined, expected in flags:
        assert tuple(refined.to_bytes()[7:9]) == expected
    assert repr(E[qel.UID, "a": qel.Int, "b": qel.Float, ...]) == "Error.Foo[UID, 'a': Int, 'b': Float, ...]"
    long_text = ("arguments to Error.Foo[ARGS] must be of the form Error.Foo[UID, 'field1': Int, 'field2': Float, "
                 "...]. The last element can be '...' to indicate an open-ended type.")
    short_text = ("arguments to Error.Foo[ARGS] must be of the form Error.Foo['field1': Int, 'field2': Float, ...]. "
                  "The last element can be '...' to indicate an open-ended type.")
    refused = [
        (5, long_text),
        ("x", long_text),
        ((..., slice("a", qel.Int)), long_text),
        ((slice("a", qel.Int, 2),), long_text),
        (slice("a", qel.Int, 2), short_text),
        # a bad slice is reported before a bad UID element
        ((~qel.Int, slice("a", qel.Int, 2)), long_text),
    ]
    for key, message in refused:
        with pytest.raises(ValueError) as info:
            E[key]
        assert str(info.value) == message
    with pytest.raises(ValueError) as info:
        E[qel.Int]
    assert str(info.value).startswith("Invalid UID specification: ")
    assert str(info.value).endswith(". For Error types, only UID is supported")
    with pytest.raises(ValueError) as info:
        E[~qel.Int, "a": qel.Int]
    assert str(info.value).startswith("Invalid UID specification: ~")
    assert str(info.value).endswith(". For Error types, only ~UID is supported")
    with pytest.raises(TypeError):
        E[1:qel.Int]
