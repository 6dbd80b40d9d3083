import pytest

import qel

b = qel.as_bytes_for_real_no_shenanigans


def op(h):
    return qel.QelOpEmptyUID_("🧊-" + h + "-547665765756754367657671")


SPLIT = op("b7b7dec88ce6526d1617")
SPLIT_LEFT = op("486f1ebafabe9a5120a4")
SPLIT_RIGHT = op("9bdd31e99f09dd15021c")
JOIN = op("6a15efee6224d31098eb")

NO_LIMIT = None


def call(f, text, sep, limit):
    return f(text, sep) if limit is NO_LIMIT else f(text, sep, limit)


@pytest.mark.parametrize("text, sep, limit, expected", [
    ("a,b,,c", ",", NO_LIMIT, ["a", "b", "", "c"]),
    (",a,", ",", NO_LIMIT, ["", "a", ""]),
    ("", ",", NO_LIMIT, [""]),
    ("a,b,c", ",", 1, ["a", "b,c"]),
    ("a,b,c", ",", 0, ["a,b,c"]),
    ("a,b,c", ",", 5, ["a", "b", "c"]),
    ("a,", ",", 1, ["a", ""]),
    ("abc", "", NO_LIMIT, ["", "a", "b", "c", ""]),
    ("", "", NO_LIMIT, ["", ""]),
    ("aXYbXY", "XY", -1, ["a", "b", ""]),
    ("aaa", "aa", NO_LIMIT, ["", "a"]),   # occurrences do not overlap
])
def test_split_texts(text, sep, limit, expected):
    assert b(call(SPLIT, text, sep, limit)) == b(expected)


@pytest.mark.parametrize("text, sep, limit, expected", [
    ("a,b,", ",", NO_LIMIT, ["a,", "b,", ""]),
    ("a,,b", ",", NO_LIMIT, ["a,", ",", "b"]),
    ("abc", ",", NO_LIMIT, ["abc"]),
    ("a,b,c", ",", 1, ["a,", "b,c"]),
    ("a,b,c", ",", 0, ["a,b,c"]),
    # An empty separator moves on by one character after each occurrence, so the call ends.
    ("héz", "", NO_LIMIT, ["", "h", "é", "z", ""]),
    ("abc", "", 2, ["", "a", "bc"]),
])
def test_split_left_keeps_each_separator_at_the_end_of_its_piece(text, sep, limit, expected):
    got = call(SPLIT_LEFT, text, sep, limit)
    assert b(got) == b(expected)
    assert str(JOIN(got)) == text


@pytest.mark.parametrize("text, sep, limit, expected", [
    ("a,b,c", ",", NO_LIMIT, ["a", ",b", ",c"]),
    ("a,b,", ",", NO_LIMIT, ["a", ",b", ","]),
    ("a,b,c", ",", 1, ["a", ",b,c"]),
    (",a", ",", NO_LIMIT, ["", ",a"]),
])
def test_split_right_keeps_each_separator_at_the_start_of_the_next_piece(text, sep, limit, expected):
    got = call(SPLIT_RIGHT, text, sep, limit)
    assert b(got) == b(expected)
    assert str(JOIN(got)) == text


@pytest.mark.parametrize("f, name", [(SPLIT, "split"), (SPLIT_LEFT, "split_left"), (SPLIT_RIGHT, "split_right")])
def test_limits_below_minus_one_and_beyond_64_bits_fail(f, name):
    with pytest.raises(qel.PanicException, match=f"^max_split in '{name}' qel function cannot be less than -1$"):
        f("a,b,c", ",", -2)
    with pytest.raises(qel.PanicException, match="TryFromIntError"):
        f("a,b,c", ",", qel.UInt64_(2**63))


@pytest.mark.parametrize("elements, limit, expected", [
    ([1, "x", 2, "y", 3], NO_LIMIT, [[1], [2], [3]]),
    ([1, "x", 2, "y", 3], 1, [[1], [2, "y", 3]]),
    ([1, "x", 2, "y", 3], 0, [[1, "x", 2, "y", 3]]),
    ([], NO_LIMIT, [[]]),
    (["x"], NO_LIMIT, [[], []]),
    (["x", "y"], NO_LIMIT, [[], [], []]),
    ([1, "x"], -2, []),
])
def test_split_arrays_at_elements_of_a_type(elements, limit, expected):
    assert b(call(SPLIT, elements, qel.String, limit)) == b(expected)


def test_join():
    assert str(JOIN(["a", "b", "c"], "-")) == "a-b-c"
    assert str(JOIN(["a", "b", "c"])) == "abc"
    assert str(JOIN([], "-")) == "" and str(JOIN(["a"], "-")) == "a"
    assert str(JOIN(["é" * 200, "€"], "")) == "é" * 200 + "€"  # every length form of text
    with pytest.raises(qel.PanicException, match="^The Array passed as the first arg to 'join' may only contain strings$"):
        JOIN(["a", 1], ",")
