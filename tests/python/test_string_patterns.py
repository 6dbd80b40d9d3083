import pytest

import qel

v = qel.bytes_to_qel_value_
IS_A = "a59d77c2b87bf669e4c6"


def is_a(value, tp):
    return bool(qel.QelOpEmptyUID_("🧊-" + IS_A + "-547665765756754367657671")(value, tp))


def test_sequence_text_form_and_class():
    s = qel.Sequence['x': qel.String, ';']
    assert repr(s) == "Sequence['x': String, ';']"
    assert repr(s.inner_array()) == "[[String, 'x', nil], [';', nil, nil]]"
    assert qel.Sequence_.from_bytes(s.to_bytes()) == s
    assert hash(qel.Sequence_.from_bytes(s.to_bytes())) == hash(s)
    with pytest.raises(TypeError, match="^No constructor defined for Sequence_$"):
        qel.Sequence_()
    with pytest.raises(TypeError):
        ~s
    long = qel.Sequence['name': qel.String, ' lives in ', 'city': qel.String, ' and works at ', 'job': qel.String]
    assert repr(long) == (
        "Sequence[\n  'name': String,\n  ' lives in ',\n  'city': String,\n  ' and works at ',\n  'job': String\n]")


def test_subsequence_and_repeated():
    sub = qel.Subsequence['a', 'n': qel.Int]
    assert repr(sub) == "Subsequence['a', 'n': Int]"
    assert repr(sub.inner_array()) == "[['a', nil], [Int, 'n']]"
    r = qel.Repeated[qel.Int]
    assert repr(r) == "Repeated[Int]"
    assert r.size() == 8 + qel.Int.size() + 2
    assert r.quantity_constraint() is None
    assert r.inner_type() == qel.Int
    for cls in (qel.Subsequence_, qel.Repeated_, qel.Masked_):
        with pytest.raises(TypeError, match="^No constructor defined for "):
            cls()


def test_bounded_by():
    b = qel.BoundedBy_("(", ")")
    assert repr(b) == "BoundedBy['(', ')']"
    assert b.to_bytes() == bytes([70, 7, 40, 6, 17, 1, 40, 17, 1, 41])
    assert b == qel.BoundedBy['(', ')'] and hash(b) == hash(qel.BoundedBy['(', ')'])
    assert repr(b.inner_values()) == "['(', ')']"
    assert qel.BoundedBy_.__text_signature__ == "(lo, hi)"
    for lo, hi in [(1, ")"), ("(", 2)]:
        with pytest.raises(ValueError, match="^Conversion of input argument to BoundedBy_ ctor to String_ failed$"):
            qel.BoundedBy_(lo, hi)


def test_find_first_masked_and_lines():
    b = qel.BoundedBy_("<", ">")
    f = qel.FindFirst_(b)
    assert repr(f) == "FindFirst[BoundedBy['<', '>']]"
    assert f.inner_value() == b and f.to_bytes() == bytes([70, 11]) + b.to_bytes()
    with pytest.raises(ValueError, match="^'FindFirst' constructor must be called with a Type as an argument$"):
        qel.FindFirst_(1)
    m = qel.Masked[qel.Sequence['a'], 'mask': b]
    assert repr(m) == "Masked[Sequence['a'], 'mask': BoundedBy['<', '>']]"
    assert m.inner_type() == qel.Sequence['a'] and m.masking_type() == b
    e = qel.EachLineStartsWith_("> ")
    assert repr(e) == "EachLineStartsWith['> ']" and e.size() == 6
    assert e.inner_value() == "> "
    with pytest.raises(ValueError, match="^Conversion of input argument to EachLineStartsWith_ ctor to String_ failed$"):
        qel.EachLineStartsWith_(3)


RESERVED = ["Templated_", "Optional_", "FirstToSucceed_", "Joined_", "StartsWith_", "EndsWith_", "HexString_",
            "Spaces_", "SpacesOrNewlines_"]
HEADERS = {"Templated_": 15, "Optional_": 20, "FirstToSucceed_": 10, "Joined_": 14, "StartsWith_": 16,
           "EndsWith_": 17, "HexString_": 6, "Spaces_": 19, "SpacesOrNewlines_": 18}


@pytest.mark.parametrize("name", RESERVED)
def test_reserved_patterns_are_held_but_not_built_or_printed(name):
    cls = getattr(qel, name)
    data = bytes([70, HEADERS[name]]) + bytes([17, 1, 120])
    t = cls.from_bytes(data)
    assert t.size() == 5 and t.to_bytes() == data
    assert t == cls.from_bytes(data) and hash(t) == hash(cls.from_bytes(data))
    assert cls.__text_signature__ == "(s)"
    for f in (lambda: repr(t), t.inner_value, lambda: cls("x")):
        with pytest.raises(qel.PanicException, match="^not yet implemented$"):
            f()
    with pytest.raises(TypeError, match="missing required argument 's'"):
        cls()
    with pytest.raises(TypeError):
        ~t


def test_reserved_classes_differ_by_header():
    t = qel.Templated_.from_bytes(bytes([70, 15, 7, 0]))
    assert t.size() == 4
    with pytest.raises(qel.PanicException, match="^not yet implemented$"):
        repr(t)
    with pytest.raises(qel.PanicException, match="^not yet implemented$"):
        qel.StartsWith_("x")
    assert qel.Optional_.from_bytes(bytes([70, 20, 7, 0])) != qel.Joined_.from_bytes(bytes([70, 14, 7, 0]))


def test_arrays_against_sequences():
    ints = qel.Sequence['n': [qel.Int], 'm': qel.Int]
    assert is_a([1, 2, 3], ints)
    assert is_a([1], ints)
    assert not is_a(["x"], ints)
    assert not is_a([], ints)
    # Items left over make the array no instance.
    assert not is_a([1, "x"], qel.Sequence[qel.Int])
    assert is_a([1, "x", 9], qel.Sequence[1, ..., 9])
    assert not is_a("abc", ints)


def test_a_transform_is_called_with_what_its_part_matched():
    html = qel.CustomWrappedTypeType_("HTML")
    assert is_a(["a", 2], qel.Sequence[qel.String: html, qel.Int])
    # The wrapper refuses an integer: the raised exception makes the match fail, it is not raised.
    assert not is_a([1, 2], qel.Sequence[qel.Int: html, qel.Int])
    assert is_a([1, 2], qel.Sequence[qel.Int, qel.Int])


@pytest.mark.parametrize("text, prefix, expected", [
    ("# a\n# b", "# ", True),
    ("# a\r\n# b", "# ", True),
    ("# a\n", "# ", False),       # an empty last line
    ("# a\nb", "# ", False),
    ("", "# ", False),
    ("", "", True),
    ("a\nb", "", True),
])
def test_strings_against_line_patterns(text, prefix, expected):
    assert is_a(text, qel.EachLineStartsWith_(prefix)) is expected
