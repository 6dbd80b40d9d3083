import pytest

import qel

b = qel.as_bytes_for_real_no_shenanigans


def op(h):
    return qel.QelOpEmptyUID_("🧊-" + h + "-547665765756754367657671")


UPPER = op("916a60a2ae17a30b25ba")
LOWER = op("1e4a3baae580320fbbba")
CAMEL = op("4caff7e30e36ac09d007")
PASCAL = op("a6cfe4049dc4f6d309ab")
SNAKE = op("89b1b0dcb83a875f70c0")
KEBAB = op("b6f6a8a8a34ea6af8ca0")
IS_PASCAL = op("7a4af4c187d2c3a968fd")
IS_SNAKE = op("292f21007bb4083682b4")
IS_KEBAB = op("57f713b9c25d6a673833")

E_ACUTE = "e\u0301"  # one cluster: a letter and a combining mark


# text, camel, Pascal, snake, kebab
STYLES = [
    ("", "", "", "", ""),
    ("_", "", "", "_", "-"),
    ("HELLO_WORLD", "helloWorld", "HelloWorld", "hello_world", "hello-world"),
    ("  a  b  ", "aB", "AB", "_a_b_", "-a-b-"),
    ("hello_world", "helloWorld", "HelloWorld", "hello_world", "hello-world"),
    ("hello world", "helloWorld", "HelloWorld", "hello_world", "hello-world"),
    ("helloWorld", "helloWorld", "HelloWorld", "hello_world", "hello-world"),
    ("Hello-World", "helloWorld", "HelloWorld", "hello_world", "hello-world"),
    ("HelloWorld", "helloWorld", "HelloWorld", "hello_world", "hello-world"),
    ("XMLHttpRequest", "xMLHttpRequest", "XmlhttpRequest", "xmlhttp_request", "xmlhttp-request"),
    ("getHTTPResponse", "getHTTPResponse", "GetHttpresponse", "get_httpresponse", "get-httpresponse"),
    ("version2Update", "version2Update", "Version2update", "version2_update", "version2-update"),
    ("HELLO_2", "hELLO2", "Hello2", "hello_2", "hello-2"),
    ("A__B", "aB", "AB", "a_b", "a-b"),
    ("_FOO", "Foo", "Foo", "_foo", "-foo"),
    ("_foo", "foo", "Foo", "_foo", "-foo"),
    ("a1B", "a1B", "A1b", "a1_b", "a1-b"),  # a digit is no lowercase letter for Pascal
    ("a--b", "aB", "AB", "a_b", "a--b"),
    ("a__b", "aB", "AB", "a_b", "a-b"),
    ("a\tb", "a\tb", "A\tb", "a\tb", "a\tb"),  # only ' ', '-' and '_' separate words
    ("x_" + E_ACUTE + "t", "x" + E_ACUTE.upper() + "t", "X" + E_ACUTE.upper() + "t", "x_" + E_ACUTE + "t", "x-" + E_ACUTE + "t"),
    ("ÉcoleÉté", "écoleÉté", "ÉcoleÉté", "école_été", "école-été"),
]


@pytest.mark.parametrize("text, camel, pascal, snake, kebab", STYLES)
def test_naming_style_conversions(text, camel, pascal, snake, kebab):
    assert (str(CAMEL(text)), str(PASCAL(text)), str(SNAKE(text)), str(KEBAB(text))) == (camel, pascal, snake, kebab)


def test_full_case_mappings():
    assert str(UPPER("straße")) == "STRASSE"
    assert str(LOWER("ΟΔΟΣ")) == "οδος"          # a capital sigma ending a word becomes the final sigma
    assert str(LOWER("ΣΑΣ ΟΣ")) == "σας ος"
    assert str(UPPER("a1-é")) == "A1-É" and str(LOWER("ÀB c")) == "àb c"
    assert str(UPPER("")) == "" and str(LOWER("")) == ""


def test_upper_case_keeps_each_length_form():
    short, medium, long_ = "ab", "x" * 300, "y" * 70000
    # the result takes the smallest layout that fits
    assert b(UPPER(qel.StringShort_(short))) == b(qel.StringShort_("AB"))
    assert str(UPPER(qel.StringMedium_(medium))) == "X" * 300
    assert str(UPPER(qel.StringLong_(long_))) == "Y" * 70000
    assert str(UPPER("ß" * 100)) == "SS" * 100
    # a short input whose upper-case form outgrows the short layout (U+0250 takes two bytes, its
    # capital U+2C6F three) is refused by the short method rather than cut
    assert str(UPPER(qel.StringMedium_("ɐ" * 100))) == "\u2c6f" * 100
    with pytest.raises(qel.PanicException, match="more than a short string holds"):
        UPPER(qel.StringShort_("ɐ" * 100))


@pytest.mark.parametrize("text, expected", [
    ("Hello", True), ("HTTPServer", True), ("Ab1", True), ("AB1", True), ("É", True),
    ("A1", False), ("hello", False), ("Hello_World", False), ("", False), ("Hello World", False),
    ("A" + "\u0301", False),  # a mark without case makes the cluster neither upper nor lower
])
def test_is_pascal_case(text, expected):
    assert bool(IS_PASCAL(text)) is expected


@pytest.mark.parametrize("text, expected", [
    ("", True), ("_", True), ("___", True), ("a_b", True), ("_a_b_", True), ("1a", True), ("abc123", True),
    ("a__b", False), ("Abc", False), ("a-b", False), ("é", False), ("a b", False),
])
def test_is_snake_case(text, expected):
    assert bool(IS_SNAKE(text)) is expected


@pytest.mark.parametrize("text, expected", [
    ("", True), ("-", True), ("abc-def", True), ("-abc", True), ("abc-", True), ("1-2", True),
    ("a--b", False), ("Abc", False), ("a_b", False), ("--a", False), ("-", True), ("é", False),
])
def test_is_kebab_case(text, expected):
    assert bool(IS_KEBAB(text)) is expected
