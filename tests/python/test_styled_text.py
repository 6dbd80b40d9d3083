import pytest

import qel


def op(h):
    return qel.QelOpEmptyUID_("🧊-" + h + "-547665765756754367657671")


COLORIZE = op("2d18323597155793179d")
STRIKETHROUGH = op("04fae7af3e75483e3ec6")
UNDERLINE = op("45f47c14e1e43dc8daac")
BOLD = op("b245772229e75fc22133")
ITALIC = op("495f7421f88190db4b68")
SCRIPT = op("ad625b2211bd16ef7fab")
FRAKTUR = op("5fdb750dc87eb41aedbe")
MONOSPACE = op("b0c6acc2965c5fe39d19")
FULLWIDTH = op("ade2d3b17eead2d12d6f")

ESC = "\x1b"
RESET = ESC + "[0m"


@pytest.mark.parametrize("name, opening", [
    ("RED", "[31m"), ("red", "[31m"), ("Red", "[31m"), ("black", "[30m"), ("orange", "[91m"),
    ("bright_black", "[38;5;8m"), ("laser_blue", "[38;2;0;100;255m"), ("sky_blue", "[38;2;135;206;250m"),
    ("bg_red", "[41m" + ESC + "[37m"), ("bg_bright_green", "[48;5;46m" + ESC + "[38;5;0m"),
    ("bg_hot_pink", "[48;5;198m" + ESC + "[38;5;0m"),
    ("bold_red", "[1m" + ESC + "[31m"), ("bold_lime", "[1m" + ESC + "[38;5;118m"),
    ("BOLD_ELECTRIC_LIME", "[1m" + ESC + "[38;2;50;255;50m"),
])
def test_colorize_wraps_the_text_in_the_colour_and_a_reset(name, opening):
    assert str(COLORIZE("hi", name)) == ESC + opening + "hi" + RESET


def test_colour_aliases_and_the_empty_text():
    for a, b in [("bright_blue", "neon_blue"), ("bright_green", "neon_green"), ("bright_pink", "neon_pink"),
                 ("deep_pink", "laser_pink"), ("fire_orange", "laser_orange")]:
        assert str(COLORIZE("x", a)) == str(COLORIZE("x", b))
    assert str(COLORIZE("", "green")) == ESC + "[32m" + RESET


@pytest.mark.parametrize("name, shown", [
    ("purple", "purple"), ("", ""), ("PURPLE", "purple"), ("bold_black", "bold_black"), ("bold_sky_blue", "bold_sky_blue"),
    (" red", " red"),
])
def test_unknown_colours_fail_with_the_list_of_names(name, shown):
    with pytest.raises(qel.PanicException) as info:
        COLORIZE("hi", name)
    assert str(info.value) == (
        f"in 'colorize': Unknown color '{shown}'. Available: Basic (red, green, yellow, blue, magenta, cyan, white, "
        "black, pink, gold, orange), Bright (bright_*), Laser (laser_*), Special (lime, electric_blue, hot_pink, "
        "violet, turquoise, fire_orange, electric_lime, deep_pink, sky_blue, neon_*), Backgrounds (bg_*), Bold (bold_*)")


def test_strikethrough_and_underline():
    assert str(STRIKETHROUGH("ab")) == ESC + "[9mab" + RESET
    assert str(UNDERLINE("")) == ESC + "[4m" + RESET


def cps(*code_points):
    return "".join(map(chr, code_points))


@pytest.mark.parametrize("style, text, expected", [
    (BOLD, "Ab1!", cps(0x1D400, 0x1D41B, 0x1D7CF) + "!"),
    (BOLD, "Zz9", cps(0x1D419, 0x1D433, 0x1D7D7)),
    (ITALIC, "Ab1", cps(0x1D608, 0x1D623) + "1"),
    (MONOSPACE, "Az0", cps(0x1D670, 0x1D6A3, 0x1D7F6)),
    (FRAKTUR, "CHIRZ", cps(0x212D, 0x210C, 0x2111, 0x211C, 0x2128)),
    (FRAKTUR, "Aa1", cps(0x1D504, 0x1D51E) + "1"),
    (SCRIPT, "B", cps(0x1D4B7)),
    (SCRIPT, "AEFHILMRZ", cps(0x1D49C, 0x1D438, 0x1D4BB, 0x1D4BD, 0x1D43C, 0x1D43F, 0x1D440, 0x1D445, 0x1D4B5)),
    (SCRIPT, "aegoz", cps(0x1D4B6, 0x1D452, 0x1D454, 0x1D45C, 0x1D4CF)),
    (FULLWIDTH, "a b", cps(0xFF41, 0x3000, 0xFF42)),
    (FULLWIDTH, "Z9!~\t\n", cps(0xFF3A, 0xFF19, 0xFF01, 0xFF5E) + "\t\n"),
])
def test_styled_alphabets(style, text, expected):
    assert str(style(text)) == expected


def test_styled_alphabets_copy_other_characters():
    for style in (BOLD, ITALIC, SCRIPT, FRAKTUR, MONOSPACE, FULLWIDTH):
        assert str(style("é😀")) == "é😀"
        assert str(style("")) == ""
