import pytest

import qel

b = qel.as_bytes_for_real_no_shenanigans


def op(h):
    return qel.QelOpEmptyUID_("🧊-" + h + "-547665765756754367657671")


FIND_INDEX = op("c35c7fa40c13161ea328")
FIND_INDICES = op("5a5d6e372f4cd8a00c03")
REPLACE_FIRST = op("502f0d357a78cba0f664")
REPLACE_AT = op("13309deefdb037fcdb04")
INSERT_AT = op("254e402ea5bcee2b098e")
SPLIT_AT = op("77c7a56afdf43538bee2")
REVERSE = op("bcf8e3ff5af182403da6")
PAD_LEFT = op("12e913a17e9af19d1dcd")
PAD_RIGHT = op("6bbb58ea57a560740b4e")
EXTRACT = op("e461791aae9dc5deb4d8")
EXTRACT_ALL = op("ec73589a3b46a5078731")
NAMES = op("ae7943f0852f5e0a8e32")

ACCENTED_E = "e\u0301"        # one cluster of two characters
FLAG = "\U0001F1EB\U0001F1F7"  # one cluster of two regional indicators


@pytest.mark.parametrize("haystack, needle, expected", [
    ("héllo", "llo", 2), ("abc", "x", -1), ("abc", "", 0), ("", "", -1), ("a€b€", "b", 2),
])
def test_find_index_in_texts_counts_characters(haystack, needle, expected):
    assert b(FIND_INDEX(haystack, needle)) == b(qel.Int32_(expected))


def test_find_index_in_arrays_compares_encodings():
    assert b(FIND_INDEX([1, 2, 3], 2)) == b(qel.UInt64_(1))
    assert b(FIND_INDEX([1, 2], 5)) == b(qel.Int32_(-1))
    assert b(FIND_INDEX([qel.Int64_(1)], qel.Int32_(1))) == b(qel.Int32_(-1))  # equal, encoded otherwise
    assert b(FIND_INDEX(["a", [1, "b"]], [1, "b"])) == b(qel.UInt64_(1))


@pytest.mark.parametrize("haystack, needle, expected", [
    ("aaaa", "aa", [0, 2]),     # occurrences do not overlap
    ("héhé", "é", [1, 3]),
    ("abc", "x", []),
    ("ab", "", [0, 1, 2]),      # an empty needle at every boundary; the call ends
    ("", "", [0]),
])
def test_find_indices_in_texts(haystack, needle, expected):
    assert b(FIND_INDICES(haystack, needle)) == b([qel.Int32_(i) for i in expected])


def test_find_indices_in_arrays():
    assert b(FIND_INDICES([1, 2, 1], 1)) == b([qel.Int32_(0), qel.Int32_(2)])
    assert b(FIND_INDICES([1, 2], 3)) == b([])


@pytest.mark.parametrize("s, what, replacement, expected", [
    ("a-b-c", "-", "+", "a+b-c"),
    ("a-b-c", "", "+", "a-b-c"),
    ("abc", "x", "y", "abc"),
    (ACCENTED_E, "e", "x", "x\u0301"),            # the occurrence starts a cluster
    (ACCENTED_E, "\u0301", "x", ACCENTED_E),      # inside a cluster: never matched
    (ACCENTED_E + "\u0301", "\u0301", "x", ACCENTED_E + "\u0301"),
    # Flags pair regional indicators: the first R lies inside the French flag and is passed over
    # for the one that starts the next cluster.
    ("\U0001F1EB\U0001F1F7\U0001F1F7\U0001F1EB", "\U0001F1F7", "x", "\U0001F1EB\U0001F1F7x\U0001F1EB"),
])
def test_replace_first_matches_only_at_cluster_starts(s, what, replacement, expected):
    assert str(REPLACE_FIRST(s, what, replacement)) == expected


@pytest.mark.parametrize("f, s, index, sub, expected", [
    (REPLACE_AT, "abc", 1, "XY", "aXYc"),
    (REPLACE_AT, "abc", 3, "d", "abcd"),       # the count itself appends
    (REPLACE_AT, "abc", -1, "Z", "abZ"),
    (REPLACE_AT, "a" + FLAG + "b", 1, "-", "a-b"),
    (INSERT_AT, "ac", 1, "b", "abc"),
    (INSERT_AT, "ac", -1, "d", "acd"),
    (INSERT_AT, "ac", 0, "_", "_ac"),
    (INSERT_AT, ACCENTED_E + "x", 1, "|", ACCENTED_E + "|x"),
])
def test_positional_edits_of_texts_count_clusters(f, s, index, sub, expected):
    assert str(f(s, index, sub)) == expected


@pytest.mark.parametrize("f, index, expected", [
    (REPLACE_AT, -1, [1, 2, 9]),
    (REPLACE_AT, 0, [9, 2, 3]),
    (INSERT_AT, -1, [1, 2, 3, 9]),
    (INSERT_AT, 0, [9, 1, 2, 3]),
    (INSERT_AT, -4, [9, 1, 2, 3]),
    (INSERT_AT, 3, [1, 2, 3, 9]),
])
def test_positional_edits_of_arrays(f, index, expected):
    assert b(f([1, 2, 3], index, 9)) == b(expected)


@pytest.mark.parametrize("call", [
    lambda: REPLACE_AT([1, 2, 3], 3, 9), lambda: REPLACE_AT([1, 2, 3], -4, 9), lambda: REPLACE_AT([], 0, 9),
    lambda: REPLACE_AT("abc", 4, "d"), lambda: REPLACE_AT("abc", -4, "d"),
    lambda: INSERT_AT([1, 2], 3, 9), lambda: INSERT_AT([1, 2], -4, 9), lambda: INSERT_AT("ab", 3, "x"),
    lambda: INSERT_AT("ab", -(2**63), "x"),
])
def test_positions_out_of_range_fail(call):
    with pytest.raises(qel.PanicException, match="out of bounds"):
        call()


def test_split_at():
    assert b(SPLIT_AT("abc", 1)) == b(["a", "bc"])
    assert b(SPLIT_AT("abc", 10)) == b(["abc", ""])
    assert b(SPLIT_AT(ACCENTED_E + "x", 1)) == b([ACCENTED_E, "x"])
    assert b(SPLIT_AT([1, 2, 3], 0)) == b([[], [1, 2, 3]])
    assert b(SPLIT_AT([1, 2, 3], 2)) == b([[1, 2], [3]])
    for data in ("abc", [1]):
        with pytest.raises(qel.PanicException, match="TryFromIntError"):
            SPLIT_AT(data, -1)


def test_reverse_keeps_clusters_whole():
    assert str(REVERSE("abc")) == "cba"
    assert str(REVERSE("")) == ""
    assert str(REVERSE("a" + ACCENTED_E + FLAG)) == FLAG + ACCENTED_E + "a"
    assert b(REVERSE([1, "x", [2]])) == b([[2], "x", 1])
    assert b(REVERSE([])) == b([])


@pytest.mark.parametrize("x, length, padding, left, right", [
    ("7", 3, "0", "007", "700"),
    ("x", 6, "ab", "ababax", "xababa"),
    ("é", 3, "*", "*é", "é*"),          # the length is compared with the text's bytes
    ("x", 4, "€ü", "€ü€x", "x€ü€"),     # the fill counts the padding's characters
    ("abcd", 3, "*", "abcd", "abcd"),
    ("a", 5, "", "a", "a"),
    ("a", 0, "*", "a", "a"),
])
def test_padding(x, length, padding, left, right):
    assert str(PAD_LEFT(x, length, padding)) == left
    assert str(PAD_RIGHT(x, length, padding)) == right


def test_padding_refuses_negative_lengths_and_fails_cleanly_past_the_shelf():
    for f in (PAD_LEFT, PAD_RIGHT):
        with pytest.raises(qel.PanicException, match="^desired_length must be a positive integer$"):
            f("a", -1, "*")
    with pytest.raises(qel.PanicException, match="ran out of space"):
        PAD_LEFT("a", 2**62, "*")


@pytest.mark.parametrize("haystack, open_, close, first, every", [
    ("x[a]y[b]z", "[", "]", "a", ["a", "b"]),
    ("x[a]y[b]", "<", ">", None, []),
    ("x[a", "[", "]", None, []),
    ("[a][b", "[", "]", "a", ["a"]),
    ("[]", "[", "]", "", [""]),
    ("[[a]]", "[", "]", "[a", ["[a"]),
    ("", "", "", "", []),
    ("abc", "", "", "", []),                 # two empty delimiters extract nothing, and the call ends
    ("a]b]", "", "]", "a", ["a", "b"]),
    ("<<x>>", "<<", ">>", "x", ["x"]),
])
def test_delimited_extraction(haystack, open_, close, first, every):
    got = EXTRACT(haystack, open_, close)
    assert repr(got) == "nil" if first is None else str(got) == first
    assert b(EXTRACT_ALL(haystack, open_, close)) == b(every)


@pytest.mark.parametrize("line, expected", [
    ("names: [alice, 'bob, jr', carol]", ["alice", "bob, jr", "carol"]),
    ("names: a", ["a"]),
    ("  names:[a,,b]  ", ["a", "b"]),
    ("names: ''a'', b,", ["a", "b"]),
    ('names: "x, y"', ['"x', 'y"']),           # double quotes neither group nor go
    ("Names: a", []), ("name: a", []), ("names :a", []), ("names:", []), ("# names: a", []),
])
def test_names_comment_line(line, expected):
    assert b(NAMES(line)) == b(expected)
