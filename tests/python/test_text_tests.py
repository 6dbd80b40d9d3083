import pytest

import qel

b = qel.as_bytes_for_real_no_shenanigans


def op(h):
    return qel.QelOpEmptyUID_("🧊-" + h + "-547665765756754367657671")


IS_ALPHANUMERIC = op("ce0545164ff9bc0c8c1a")
IS_WORD_CHARS = op("eb1127c0a1361b5b0f12")
IS_HEX = op("5e65ff3deebf104de5ef")
FIRST_LINE = op("248937e91d4924519fd0")
SPLIT_LINES = op("90e01e3087a34af3801a")
CHUNK = op("ea07ba38139bf91cd1c3")

E_ACUTE = "e\u0301"


# text, alphanumeric, word characters, hex
@pytest.mark.parametrize("text, alnum, word, hexa", [
    ("", True, False, True),
    ("a_1", False, True, False),
    ("a-1", False, False, False),
    ("abc123", True, True, True),
    ("0x1f", True, True, False),
    ("DEADbeef09", True, True, True),
    ("é²Ⅻ", True, True, False),          # superscript two and a Roman numeral are numeric
    (E_ACUTE, False, False, False),     # the combining mark is no letter of its own
    ("a b", False, False, False),
    ("١٢", True, True, False),           # Arabic-Indic digits
])
def test_character_class_tests(text, alnum, word, hexa):
    assert (bool(IS_ALPHANUMERIC(text)), bool(IS_WORD_CHARS(text)), bool(IS_HEX(text))) == (alnum, word, hexa)


@pytest.mark.parametrize("text, first, lines", [
    ("", "", []),
    ("\n", "", [""]),
    ("a\r\nb", "a\r", ["a", "b"]),
    ("a\r\nb\n", "a\r", ["a", "b"]),
    ("a\n\nb", "a", ["a", "", "b"]),
    ("a\r", "a\r", ["a\r"]),
    ("a\rb\n\n", "a\rb", ["a\rb", ""]),
    ("no break", "no break", ["no break"]),
])
def test_first_line_and_split_lines(text, first, lines):
    assert str(FIRST_LINE(text)) == first
    assert b(SPLIT_LINES(text)) == b(lines)


def test_chunks_of_text_count_grapheme_clusters():
    assert b(CHUNK("abcde", 2)) == b(["ab", "cd", "e"])
    assert b(CHUNK(E_ACUTE + "x" + E_ACUTE, 2)) == b([E_ACUTE + "x", E_ACUTE])
    assert b(CHUNK("a\r\nb", 1)) == b(["a", "\r\n", "b"])
    assert b(CHUNK("abcd", 2)) == b(["ab", "cd"])
    for n in (0, -3, qel.Int8_(0)):
        assert b(CHUNK("abc", n)) == b(["abc"])
    assert b(CHUNK("", 2)) == b([]) and b(CHUNK("", 0)) == b([])
    assert b(CHUNK("x" * 300, qel.UInt8_(200))) == b(["x" * 200, "x" * 100])


def test_chunks_of_arrays():
    assert b(CHUNK([1, 2, 3], 5)) == b([[1, 2, 3]])
    assert b(CHUNK([1, 2, 3], 0)) == b([[1, 2, 3]])
    assert b(CHUNK([1, 2, 3], -1)) == b([[1, 2, 3]])
    assert b(CHUNK([1, "a", [2], 4, 5], 2)) == b([[1, "a"], [[2], 4], [5]])
    assert b(CHUNK([], 2)) == b([]) and b(CHUNK([], 0)) == b([])


def test_chunk_size_beyond_the_signed_range_fails():
    for data in ("abc", [1, 2]):
        with pytest.raises(qel.PanicException, match="TryFromIntError"):
            CHUNK(data, qel.UInt64_(2**63))
