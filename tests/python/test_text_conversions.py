import pytest

import qel

b = qel.as_bytes_for_real_no_shenanigans


def op(h):
    return qel.QelOpEmptyUID_("🧊-" + h + "-547665765756754367657671")


TO_HEX = op("6ce99736b85c643dd170")
DECODE_UTF8 = op("eb78b735270f825ee37b")
IN_EMOJI = op("f269a96457acca618248")
METHOD_UID = op("e730425768b2210be0b5")


def test_hex_text_of_every_byte_string_form():
    data = bytes([0x00, 0x0A, 0xFF])
    for form in (qel.BytesShort_, qel.BytesMedium_, qel.BytesLong_):
        assert str(TO_HEX(form(data))) == "000aff"
        assert str(TO_HEX(form(b""))) == ""
    assert str(TO_HEX(data)) == "000aff"
    every = bytes(range(256)) * 300
    assert str(TO_HEX(every)) == every.hex()


@pytest.mark.parametrize("data, text", [
    (b"", ""), (b"abc", "abc"), ("é😀".encode(), "é😀"),
    (b"\x80", "ERROR: Invalid UTF-8 bytes"), (b"a\xc3", "ERROR: Invalid UTF-8 bytes"),
    (b"\xed\xa0\x80", "ERROR: Invalid UTF-8 bytes"),  # an encoded surrogate
    (b"\xc0\xaf", "ERROR: Invalid UTF-8 bytes"),      # an overlong form
])
def test_decode_utf8(data, text):
    assert str(DECODE_UTF8(data)) == text


def hidden_bytes(text):
    """The bytes the variation selectors after the first character carry."""
    out = []
    for ch in text[1:]:
        c = ord(ch)
        out.append(c - 0xFE00 if 0xFE00 <= c <= 0xFE0F else c - 0xE0100 + 16)
    return bytes(out)


@pytest.mark.parametrize("value", [5, "hello", [1, "a", None], {"k": 2.5}, b"\x00\x0f\x10\xff", "x" * 1000])
def test_values_hidden_in_an_emoji_come_back_byte_for_byte(value):
    out = str(IN_EMOJI(value, "😀"))
    assert out[0] == "😀"
    assert hidden_bytes(out) == b(value)


def test_emoji_selectors_and_the_shown_character():
    # bytes 15 and 16 sit on either side of the two selector ranges
    out = str(IN_EMOJI(b"\x0f\x10", "🙂"))
    assert out.endswith("\ufe0f\U000e0100")
    # only the first code point of a joined sequence or of an emoji with its own selector is kept
    assert str(IN_EMOJI(1, "👩\u200d💻"))[0] == "👩" and "\u200d" not in str(IN_EMOJI(1, "👩\u200d💻"))
    assert str(IN_EMOJI(1, "❤\ufe0f")).startswith("❤") and hidden_bytes(str(IN_EMOJI(1, "❤\ufe0f"))) == b(1)
    assert str(IN_EMOJI("x" * 5000, "")) == ""


UID = "0123456789abcdefABCD"


@pytest.mark.parametrize("symbol, uid", [
    ("qel_method_" + UID + "_547665765756", "🍃-" + UID),
    ("qel_method_" + "f" * 20 + "_547665765756", "🍃-" + "f" * 20),
    ("qel_method_" + UID[:-1] + "_547665765756", None),         # one byte short
    ("qel_method_" + UID + "0_547665765756", None),             # one byte long
    ("qel_method_" + UID, None),
    ("qel_method_" + UID[:-1] + "g_547665765756", None),        # not a hex digit
    ("qel_method_" + UID + "_547665765757", None),
    ("xel_method_" + UID + "_547665765756", None),
    ("", None),
])
def test_uid_from_compiled_method_symbol(symbol, uid):
    out = METHOD_UID(symbol)
    if uid is None:
        assert b(out) == b(None)
    else:
        assert str(out) == uid
