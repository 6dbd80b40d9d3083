import struct

import pytest

import qel

STRING_CLASSES = [qel.StringShort_, qel.StringMedium_, qel.StringLong_]
BYTES_CLASSES = [qel.BytesShort_, qel.BytesMedium_, qel.BytesLong_]
M = 2**64 - 1


def siphash13(data: bytes) -> int:
    def rotl(x, b):
        return ((x << b) | (x >> (64 - b))) & M

    v = [0x736F6D6570736575, 0x646F72616E646F6D, 0x6C7967656E657261, 0x7465646279746573]

    def rnd():
        v[0] = (v[0] + v[1]) & M; v[1] = rotl(v[1], 13) ^ v[0]; v[0] = rotl(v[0], 32)
        v[2] = (v[2] + v[3]) & M; v[3] = rotl(v[3], 16) ^ v[2]
        v[0] = (v[0] + v[3]) & M; v[3] = rotl(v[3], 21) ^ v[0]
        v[2] = (v[2] + v[1]) & M; v[1] = rotl(v[1], 17) ^ v[2]; v[2] = rotl(v[2], 32)

    tail = len(data) % 8
    blocks = [int.from_bytes(data[i:i + 8], "little") for i in range(0, len(data) - tail, 8)]
    blocks.append(int.from_bytes(data[len(data) - tail:], "little") | ((len(data) & 0xFF) << 56))
    for m in blocks:
        v[3] ^= m; rnd(); v[0] ^= m
    v[2] ^= 0xFF
    for _ in range(3):
        rnd()
    h = v[0] ^ v[1] ^ v[2] ^ v[3]
    h = h - 2**64 if h >= 2**63 else h
    return -2 if h == -1 else h


def value_hash(encoding: bytes) -> int:
    return siphash13(struct.pack("<Q", len(encoding)) + encoding)


def test_clusters_count_index_and_contain():
    s = qel.to_qel_value("e\u0301x")
    assert type(s) is qel.StringShort_
    assert len(s) == 2
    assert repr(s[-1]) == "'x'" and type(s[0]) is qel.StringShort_ and str(s[0]) == "e\u0301"
    assert str(s[True]) == "x"
    for index in (2, -3, 5):
        with pytest.raises(IndexError, match="^string index out of range$"):
            s[index]
    assert "e" in s and "" in s and "\u0301x" in s and "y" not in s
    with pytest.raises(TypeError, match="needle"):
        5 in s
    assert len(qel.to_qel_value("")) == 0 and "" in qel.to_qel_value("")
    assert len(qel.to_qel_value("\r\n")) == 1
    assert len(qel.to_qel_value("\U0001F468\u200d\U0001F469\u200d\U0001F467")) == 1


def test_slices_follow_the_interpreters_rules_over_clusters():
    text = ["a", "e\u0301", "b", "\r\n", "c"]
    s = qel.to_qel_value("".join(text))
    for key in [slice(1, 3), slice(5, 2), slice(-2, None), slice(None, None, 2), slice(None, None, -1),
                slice(4, 0, -2), slice(-100, 100), slice(None, None, 3)]:
        got = s[key]
        assert type(got) is qel.StringShort_
        assert str(got) == "".join(text[key]), key
    with pytest.raises(ValueError, match="slice step cannot be zero"):
        s[::0]
    # A slice value as key goes through the evaluator's item access, which counts code points.
    assert str(s[qel.to_qel_value(slice(None, None, -2))]) == "".join(text)[::-2]
    assert bytes(qel.BytesMedium_(b"abcde")[qel.to_qel_value(slice(1, None, 2))]) == b"bd"
    # A medium string sliced to 200 clusters comes back in the narrowest layout.
    half = qel.to_qel_value("ab" * 200)[::2]
    assert str(half) == "a" * 200 and type(half) is qel.StringShort_


@pytest.mark.parametrize("n, cls", [(255, qel.StringShort_), (256, qel.StringMedium_),
                                    (65535, qel.StringMedium_), (65536, qel.StringLong_)])
def test_text_length_chooses_the_layout(n, cls):
    v = qel.to_qel_value("x" * (n - 1) + "z")
    assert type(v) is cls
    assert str(v)[-1] == "z" and len(str(v)) == n
    assert v.size() == n + {qel.StringShort_: 2, qel.StringMedium_: 3, qel.StringLong_: 9}[cls]
    assert len(v.to_bytes()) == v.size()


def test_string_constructors():
    assert qel.StringShort_("a" * 255).size() == 257
    with pytest.raises(ValueError, match=r"^StringShort can only store strings of length 0\.\.=255$"):
        qel.StringShort_("a" * 256)
    with pytest.raises(ValueError, match=r"^StringMedium can only store strings of length 0\.\.=65535$"):
        qel.StringMedium_(x="a" * 65536)
    assert type(qel.StringLong_("abc")) is qel.StringLong_ and qel.StringLong_("abc").size() == 12
    assert str(qel.StringShort_(qel.StringLong_("abc"))) == "abc"
    for bad in (b"abc", 5, None):
        with pytest.raises(ValueError, match="^Expected a string$"):
            qel.StringMedium_(bad)
    with pytest.raises(qel.PanicException, match='^Error converting to StringShort: ".*surrogates not allowed'):
        qel.StringShort_("\ud800")
    with pytest.raises(TypeError):
        qel.StringShort_()

    class MyString(qel.StringShort_):
        pass

    assert type(MyString("q")) is MyString and str(MyString("q")) == "q"


def test_string_protocol_members():
    v = qel.StringShort_("abc")
    assert v.to_bytes() == bytes([17, 3]) + b"abc"
    assert hash(v) == value_hash(v.to_bytes())
    assert hash(v) != hash(qel.StringMedium_("abc"))
    assert v == "abc" and v == qel.StringLong_("abc") and v != "abd" and not (v != "abc")
    with pytest.raises(TypeError):
        v < v
    again = qel.StringShort_.from_bytes(bytes([17, 2]) + b"hiXYZ")
    assert str(again) == "hi" and again.size() == 4 and again.to_bytes() == bytes([17, 2]) + b"hi"
    assert type(v.from_bytes(again.to_bytes())) is qel.StringShort_
    for broken in (bytes([17, 9]) + b"hi", bytes([18, 2, 0]) + b"hi", bytes([17, 1, 0xFF]), b""):
        with pytest.raises(ValueError):
            qel.StringShort_.from_bytes(broken)
    with pytest.raises(TypeError, match="argument 'x'"):
        qel.StringShort_.from_bytes(bytearray(b"\x11\x00"))
    for cls in STRING_CLASSES + BYTES_CLASSES:
        assert cls.__text_signature__ == "(x)"
        assert cls.size.__text_signature__ == "($self)" and cls.from_bytes.__text_signature__ == "(x)"


def test_string_repr_is_the_text_form():
    assert repr(qel.to_qel_value("it's")) == '"it\'s"'
    assert repr(qel.StringLong_("a\tb")) == "'a\\tb'"
    long_line = qel.to_qel_value("x" * 100)
    assert repr(long_line) == "(\n  '" + "x" * 80 + "'\n  '" + "x" * 20 + "'\n)"
    block = qel.to_qel_value("a" * 60 + "\n" + "b" * 60)
    assert repr(block) == "String(indented='''\n" + "a" * 60 + "\n" + "b" * 60 + "\n''')"


def test_parse_indented_string():
    assert repr(str(qel.parse_indented_string("\n  abc\n    def\n  ", None))) == "'abc\\n  def'"
    joined = qel.parse_indented_string(indented="\n  ab\\\n      cd\n  ", linebreak="\\")
    assert type(joined) is qel.StringShort_ and str(joined) == "abcd"
    assert str(qel.parse_indented_string("\n  ab\\\n  cd\n  ", None)) == "ab\\\ncd"
    assert type(qel.parse_indented_string("\n" + "x" * 300 + "\n", None)) is qel.StringMedium_
    for text, message in [("abc\n  ", "Line 1 has less indentation than the closing line."),
                          ("\n  abc\n x", "only spaces allowed after the very last line break"),
                          ("", "Input string should have at least 1 line")]:
        with pytest.raises(ValueError) as e:
            qel.parse_indented_string(text, None)
        assert str(e.value) == message
    with pytest.raises(ValueError, match="^'linebreak' argument must be a string or None$"):
        qel.parse_indented_string("\n  a\n  ", 5)
    with pytest.raises(TypeError, match="indented"):
        qel.parse_indented_string(5, None)
    with pytest.raises(TypeError):
        qel.parse_indented_string("x")


@pytest.mark.parametrize("cls", BYTES_CLASSES)
def test_bytes_text_form(cls):
    assert repr(cls(bytes([0, 9, 0x41, 0x22, 0x27, 0x5C, 0x7F, 0xFF]))) == r"""b'\x00\x09A\"\'\\\x7f\xff'"""
    assert repr(cls(b"")) == "b''"


def test_bytes_layouts_and_constructors():
    for n, cls in [(0, qel.BytesShort_), (255, qel.BytesShort_), (256, qel.BytesMedium_),
                   (65535, qel.BytesMedium_), (65536, qel.BytesLong_)]:
        v = qel.to_qel_value(b"\x01" * n)
        assert type(v) is cls and bytes(v) == b"\x01" * n
    m = qel.BytesMedium_(b"\x02" * 65535)
    assert m.size() == 65538 and len(m.to_bytes()) == 65538
    with pytest.raises(ValueError, match="^BytesMedium cannot store strings longer than 65535$"):
        qel.BytesMedium_(b"x" * 65536)
    with pytest.raises(ValueError, match="^BytesShort cannot store strings longer than 255$"):
        qel.BytesShort_(qel.BytesLong_(b"x" * 256))
    assert qel.BytesShort_(qel.BytesLong_(b"ab")).to_bytes() == b"\x14\x02ab"
    for cls in BYTES_CLASSES:
        for bad in (5, "ab", bytearray(b"ab")):
            with pytest.raises(ValueError, match="^Expected a bytes object$"):
                cls(bad)
    with pytest.raises(ValueError, match="^Error converting to BytesShort: "):
        qel.BytesShort_("\ud800")
    with pytest.raises(qel.PanicException, match="^Error converting to BytesLong: "):
        qel.BytesLong_("\ud800")
    e = qel.BytesShort_(b"")
    assert e.size() == 2 and e.to_bytes() == b"\x14\x00" and bytes(e) == b"" and bool(e)
    assert qel.BytesShort_.__bytes__.__doc__ == "enable converting to native Python bytes with bytes(qel_val)"


@pytest.mark.parametrize("cls", BYTES_CLASSES)
def test_bytes_items_and_slices(cls):
    payload = bytes(range(40, 70))
    v = cls(payload)
    for key in [slice(1, 3), slice(5, 2), slice(-2, None), slice(None, None, 2), slice(None, None, -1),
                slice(20, 3, -3)]:
        got = v[key]
        assert bytes(got) == payload[key]
        assert type(got) is qel.BytesShort_
    for index in (0, -1, 7):
        one = v[index]
        assert type(one) is qel.BytesShort_ and bytes(one) == payload[index:index + 1 or None]
    with pytest.raises(ValueError):
        v[::0]
    big = cls(b"z" * 300) if cls is not qel.BytesShort_ else None
    if big is not None:
        assert type(big[1:3]) is qel.BytesShort_ and len(bytes(big[1:3])) == 2
        assert type(big[::1]) is qel.BytesLong_
        assert bytes(big[5:2]) == b""


def test_bytes_protocol_members():
    v = qel.BytesShort_(b"ab")
    assert hash(v) == value_hash(bytes([0x14, 2, 0x61, 0x62]))
    assert hash(v) != hash(qel.BytesLong_(b"ab"))
    assert v == b"ab" and v == qel.BytesLong_(b"ab") and v != b"abc" and v != "ab"
    with pytest.raises(TypeError):
        v < qel.BytesShort_(b"b")
    with pytest.raises(ValueError):
        v == "\ud800"
    with pytest.raises(qel.PanicException):
        qel.BytesMedium_(b"a") == "\ud800"
    assert qel.BytesLong_.from_bytes(qel.BytesLong_(b"xyz").to_bytes() + b"tail").to_bytes() == \
        qel.BytesLong_(b"xyz").to_bytes()
    with pytest.raises(ValueError):
        qel.BytesShort_.from_bytes(b"\x14\x05ab")
    with pytest.raises(ValueError):
        qel.BytesMedium_.from_bytes(b"\x14\x00")
