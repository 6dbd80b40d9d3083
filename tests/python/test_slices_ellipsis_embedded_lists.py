import random

import pytest

import qel


def test_slice_value_encoding_bounds_and_text():
    s = qel.PySlice_(None, None, -1)
    assert repr(s) == "slice(nil, nil, -1)"
    assert s.to_bytes().hex() == "2f032809070007000affffffff" and s.size() == 13
    assert (type(s.start), type(s.stop), type(s.step)) == (qel.Nil_, qel.Nil_, qel.Int32_)
    assert type(s.inner()) is qel.Array1_ and repr(s.inner()) == "[nil, nil, -1]"
    # A Python slice converts to the same value, keywords name the three bounds.
    assert qel.to_qel_value(slice(None, None, -1)) == s
    assert qel.PySlice_(el2=-1, el0=None, el1=None) == s
    assert repr(qel.PySlice_("a", 2.5, [1])) == "slice('a', 2.5, [1])"
    assert qel.PySlice_.__text_signature__ == "(el0, el1, el2)"
    with pytest.raises(TypeError):
        qel.PySlice_(1, 2)


def test_slice_equality_is_by_encoding_only():
    a, b = qel.PySlice_(1, 2, 3), qel.PySlice_(1, 2, 3)
    assert a == b and not (a != b) and hash(a) == hash(b)
    # Equal numbers of another integer width are another encoding.
    assert (a == qel.PySlice_(qel.Int64_(1), 2, 3)) is False
    assert a != qel.PySlice_(qel.Int64_(1), 2, 3)
    assert (a == slice(1, 2, 3)) is False
    with pytest.raises(TypeError):
        a < b


def test_slice_keys_slice_strings_by_code_points_and_bytes_by_bytes():
    assert str(qel.to_qel_value("e\u0301x")[qel.PySlice_(None, None, -1)]) == "x\u0301e"
    assert qel.BytesShort_(b"abcde")[qel.PySlice_(-10, None, -1)] == b""
    # Python's own slices of the string classes still count clusters.
    assert str(qel.to_qel_value("e\u0301x")[::-1]) == "xe\u0301"


def test_slice_keys_agree_with_the_interpreter():
    rng = random.Random(7)
    data = bytes(range(97, 97 + 12))
    bounds = [None, 0, 1, 3, 11, 12, 40, -1, -5, -12, -40]
    steps = [None, 1, 2, 5, 40, -1, -3, -40]
    for _ in range(300):
        start, stop, step = rng.choice(bounds), rng.choice(bounds), rng.choice(steps)
        n = rng.randrange(0, 13)
        got = qel.BytesShort_(data[:n])[qel.PySlice_(start, stop, step)]
        assert bytes(got) == data[:n][start:stop:step], (n, start, stop, step)
        text = "\u00e9a\u0301\U0001F343bc\u00fc"[: n % 8]
        assert str(qel.to_qel_value(text)[qel.PySlice_(start, stop, step)]) == text[start:stop:step]


def test_ellipsis_value():
    e = qel.Ellipsis_()
    assert repr(e) == "..." and e.size() == 2 and e.to_bytes() == bytes([47, 2])
    assert e == qel.Ellipsis_() and hash(e) == hash(qel.Ellipsis_())
    assert (e == ...) is False and e != ...
    assert type(qel.to_qel_value(...)) is qel.Ellipsis_
    assert repr(qel.to_qel_value([1, ...])) == "[1, ...]"
    assert qel.Ellipsis_.from_bytes(bytes([47, 2, 99])).to_bytes() == bytes([47, 2])
    with pytest.raises(TypeError):
        qel.Ellipsis_(1)


def test_embedded_list_type():
    e = qel.EmbeddedList_(qel.Int32)
    assert repr(e) == "EmbeddedList[Int32]"
    assert e.to_bytes() == bytes([66, 9, 47, 0, 10]) and e.size() == 5
    assert repr(~e) == "~EmbeddedList[Int32]" and type(~e) is qel.ComplementType_
    assert e.inner_value() == qel.Int32
    assert e == qel.EmbeddedList_(inner_type=qel.Int32) and hash(e) == hash(qel.EmbeddedList_(qel.Int32))
    assert e == qel.EmbeddedList[qel.Int32]
    assert e != qel.EmbeddedList_(qel.Int64)
    assert repr(qel.EmbeddedList_(~qel.String)) == "EmbeddedList[~String]"
    with pytest.raises(TypeError, match="argument 'inner_type': Cannot convert Int32\\(5\\) to Type_"):
        qel.EmbeddedList_(5)


@pytest.mark.parametrize("cls, data", [
    (qel.PySlice_, bytes([47, 3, 40, 4, 7, 0, 7, 0])),            # two bounds
    (qel.PySlice_, bytes([47, 3, 40, 8, 7, 0, 7, 0, 7, 0, 7, 0])),  # four bounds
    (qel.PySlice_, bytes([47, 3, 10, 1, 0, 0, 0])),               # no array at all
    (qel.PySlice_, bytes([47, 3])),
    (qel.EmbeddedList_, bytes([66, 9, 10, 1, 0, 0, 0])),          # a number, not a type
    (qel.EmbeddedList_, bytes([66, 9])),
    (qel.Ellipsis_, bytes([47])),
    (qel.Ellipsis_, bytes([47, 3])),
    (qel.Ellipsis_, b""),
])
def test_from_bytes_refuses_what_the_readers_cannot_read(cls, data):
    with pytest.raises(ValueError):
        cls.from_bytes(data)


def test_from_bytes_round_trips():
    for v in [qel.PySlice_(1, None, "x"), qel.EmbeddedList_(qel.Int), qel.Ellipsis_()]:
        back = type(v).from_bytes(v.to_bytes())
        assert back == v and repr(back) == repr(v)
    assert qel.bytes_to_qel_value_(qel.PySlice_(1, 2, 3).to_bytes()) == qel.PySlice_(1, 2, 3)
