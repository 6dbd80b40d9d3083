"""String deltas: checking, normalizing, applying, measuring and composing arrays of Retain,
Delete and Insert entities counted in UTF-8 bytes, and the line diffs that produce them."""
import json
import os
import random
import subprocess
import sys
import textwrap

import pytest

import qel

b = qel.as_bytes_for_real_no_shenanigans
Rt, Dl, In = qel.EntityType.Retain, qel.EntityType.Delete, qel.EntityType.Insert
U, I = qel.UInt64_, qel.Int64_


def op(h):
    return qel.QelOpEmptyUID_("🧊-" + h + "-547665765756754367657671")


VALIDATE = op("0f0b26e566110cd2f08c")
NORMALIZE = op("16fedfb757c634022027")
APPLY = op("72d9fa13e16d48d3c6e3")
METRICS = op("1dc13b949b8f476aef82")
COMPOSE = op("a81edd2820f82e529157")

RETAIN_TOKEN = bytes.fromhex("15c97e22b7")


def failures(code):
    """Runs `code` in a child whose type store generates tokens for unknown names ("ValueError" is
    not built in); `code` calls `out(value)` for each error value, answered as (index, what)."""
    prelude = (
        "import json, qel\n"
        "op = lambda h: qel.QelOpEmptyUID_('🧊-' + h + '-547665765756754367657671')\n"
        "Rt, Dl, In = qel.EntityType.Retain, qel.EntityType.Delete, qel.EntityType.Insert\n"
        "U, I = qel.UInt64_, qel.Int64_\n"
        "VALIDATE, NORMALIZE, APPLY, METRICS, COMPOSE = map(op, ('0f0b26e566110cd2f08c', '16fedfb757c634022027',"
        " '72d9fa13e16d48d3c6e3', '1dc13b949b8f476aef82', 'a81edd2820f82e529157'))\n"
        "def out(e):\n"
        "    assert type(e).__name__ == 'ErrorWithoutUID_' and repr(e).startswith('Error.ValueError('), repr(e)\n"
        "    print('>', json.dumps([int(e.operation_index), str(e.what)]))\n"
    )
    env = {**os.environ, "PYTHONPATH": ":".join(sys.path), "QEL_UNKNOWN_ENTITY_TYPE": "generate"}
    done = subprocess.run([sys.executable, "-c", prelude + textwrap.dedent(code)], capture_output=True, text=True,
                          env=env, timeout=300)
    assert done.returncode == 0, done.stderr
    return [tuple(json.loads(line[2:])) for line in done.stdout.splitlines() if line.startswith("> ")]


# ---- a model of the delta semantics, to check the operations against ------------------------

def to_ops(delta):
    out = []
    for e in (delta[i] for i in range(len(delta))):
        name = repr(e).split("(")[0]
        out.append((name[3:], bytes(e.data) if name == "ET.Insert" else int(e.byte_count)))
    return out


def model_apply(source, ops):
    pos, out = 0, b""
    for kind, x in ops:
        if kind == "Retain":
            out += source[pos:pos + x]
            pos += x
        elif kind == "Delete":
            pos += x
        else:
            out += x
    assert pos == len(source)
    return out


def random_delta(rng, n):
    """A delta over a text of n bytes, with empty operations and neighbours of one kind."""
    ops, left = [], n
    while left or rng.random() < 0.3:
        kind = rng.choice(["Retain", "Delete", "Insert"])
        if kind == "Insert":
            ops.append(In(data=bytes(rng.choice(b"xyz") for _ in range(rng.randrange(4)))))
        else:
            k = rng.randrange(min(left, 5) + 1)
            left -= k
            ops.append((Rt if kind == "Retain" else Dl)(byte_count=k))
    return ops


def output_length(delta):
    return sum(len(x) if k == "Insert" else (x if k == "Retain" else 0) for k, x in to_ops(delta))


# ---- reading and normalization ---------------------------------------------------------------

def test_normalization_merges_neighbours_and_drops_empty_operations():
    cases = [
        ([Rt(byte_count=3), Rt(byte_count=4), In(data=b"a"), In(data=b"b"), Dl(byte_count=0), Dl(byte_count=2)],
         [Rt(byte_count=U(7)), In(data=b"ab"), Dl(byte_count=U(2))]),
        ([], []),
        ([Rt(byte_count=0), In(data=b""), Dl(byte_count=qel.UInt8_(0))], []),
        # Nothing is reordered: an Insert and a Delete stay in the order given.
        ([In(data=b"x"), Dl(byte_count=1)], [In(data=b"x"), Dl(byte_count=U(1))]),
        ([Dl(byte_count=1), In(data=b"x")], [Dl(byte_count=U(1)), In(data=b"x")]),
        # Every integer width within range is read; the written count is a UInt64.
        ([Rt(byte_count=qel.Int8_(5)), Rt(byte_count=qel.UInt32_(5)), Dl(byte_count=qel.Int128_(2**64 - 1))],
         [Rt(byte_count=U(10)), Dl(byte_count=U(2**64 - 1))]),
        # Only the one needed field is read; the written entity is plain, with that field alone.
        ([qel.EntityUidFields_(In, "🍃-43657436a67864532541", {"data": b"q", "note": "extra"}),
          qel.EntityLocalNameFields_(Rt, "keep", {"byte_count": 2, "x": 1})],
         [In(data=b"q"), Rt(byte_count=U(2))]),
    ]
    for delta, expected in cases:
        assert b(NORMALIZE(delta)) == b(expected), delta
        # Validation gives the argument back untouched, zero counts and unmerged neighbours included.
        assert b(VALIDATE(delta)) == b(delta)


def test_validation_keeps_the_array_form_it_was_given():
    delta = qel.Array2_([Rt(byte_count=0), Rt(byte_count=0)])
    assert b(VALIDATE(delta)) == b(delta)
    # Two Retains of 2^63 overflow only when they are merged.
    big = [Rt(byte_count=U(2**63)), Rt(byte_count=U(2**63))]
    assert b(VALIDATE(big)) == b(big)


def test_written_entities_carry_the_fixed_type_tokens():
    written = NORMALIZE([Rt(byte_count=1)])
    assert RETAIN_TOKEN in b(written)
    assert to_ops(NORMALIZE([Dl(byte_count=2), In(data=b"z" * 300)])) == [("Delete", 2), ("Insert", b"z" * 300)]


def test_reading_failures_name_the_element():
    got = failures("""
        PERSON = qel.EntityType.Person(name='x')
        bad = [
            [Rt(byte_count=1), In(data=b'a'), Rt(byte_count=I(-1))],
            [Rt(byte_count=2.0)],
            [Rt(byte_count='3')],
            [Dl(byte_count=qel.Int128_(2**64))],
            [In(data='abc')],
            [Rt(byte_count=1), 5],
            [PERSON],
            [Rt()],
            [Dl(other=1)],
            [In()],
            [qel.EntityType('0102030405')(byte_count=1)],
        ]
        for delta in bad:
            out(VALIDATE(delta))
            out(NORMALIZE(delta))
        out(NORMALIZE([Rt(byte_count=U(2**63)), Rt(byte_count=U(2**63))]))
        out(NORMALIZE([Dl(byte_count=U(2**63)), Dl(byte_count=U(2**63))]))
    """)
    usize = "string delta field 'byte_count' must be non-negative and representable as usize"
    expected = [
        (2, usize),
        (0, "string delta field 'byte_count' must be an integer"),
        (0, "string delta field 'byte_count' must be an integer"),
        (0, usize),
        (0, "string delta field 'data' must be Bytes"),
        (1, "every string delta operation must be an entity"),
        (0, "unknown string delta operation type: ET.Person"),
        (0, "string delta retain operation is missing required field 'byte_count'"),
        (0, "string delta delete operation is missing required field 'byte_count'"),
        (0, "string delta insert operation is missing required field 'data'"),
        (0, "unknown string delta operation type: ET('0102030405')"),
    ]
    assert got == [e for e in expected for _ in (0, 1)] + [
        (1, "adjacent retain byte counts overflow usize"),
        (1, "adjacent delete byte counts overflow usize"),
    ]


# ---- applying and measuring ------------------------------------------------------------------

def test_apply():
    cases = [
        ("hello", [Rt(byte_count=5)], "hello"),
        ("hello", [Rt(byte_count=3), Dl(byte_count=2), In(data=b"p")], "help"),
        ("", [], ""),
        ("ab", [Rt(byte_count=0), Dl(byte_count=0), In(data=b""), Rt(byte_count=I(2))], "ab"),
        # Operations may split a character as long as the output is whole again.
        ("é", [Rt(byte_count=1), Rt(byte_count=1), In(data="ü".encode())], "éü"),
        ("aé", [Rt(byte_count=2), Dl(byte_count=1), In(data=b"\xa9")], "aé"),
        ("x" * 300, [Dl(byte_count=299), Rt(byte_count=1)], "x"),
    ]
    for source, delta, expected in cases:
        result = APPLY(source, delta)
        assert str(result) == expected and b(result) == b(expected), (source, delta)


def test_apply_and_measure_agree_with_a_model_on_random_deltas():
    rng = random.Random(7)
    for _ in range(200):
        source = "".join(rng.choice("abc\n") for _ in range(rng.randrange(12)))
        delta = random_delta(rng, len(source))
        ops = to_ops(delta)
        assert str(APPLY(source, delta)).encode() == model_apply(source.encode(), ops)
        m = METRICS(delta)
        r = sum(x for k, x in ops if k == "Retain")
        d = sum(x for k, x in ops if k == "Delete")
        n = sum(len(x) for k, x in ops if k == "Insert")
        assert [int(m.operation_count), int(m.input_byte_count), int(m.output_byte_count),
                int(m.retained_byte_count), int(m.deleted_byte_count), int(m.inserted_byte_count)] == [
            len(ops), r + d, r + n, r, d, n]
        # Normalizing changes the form, never the edit.
        assert str(APPLY(source, NORMALIZE(delta))) == str(APPLY(source, delta))


def test_metrics():
    m = METRICS([Rt(byte_count=2), Dl(byte_count=3), In(data=b"abcd"), Rt(byte_count=0)])
    assert b(m) == b(qel.EntityType.StringDeltaMetrics(
        operation_count=U(4), input_byte_count=U(5), output_byte_count=U(6), retained_byte_count=U(2),
        deleted_byte_count=U(3), inserted_byte_count=U(4)))
    assert b(METRICS([])) == b(qel.EntityType.StringDeltaMetrics(
        operation_count=U(0), input_byte_count=U(0), output_byte_count=U(0), retained_byte_count=U(0),
        deleted_byte_count=U(0), inserted_byte_count=U(0)))


def test_apply_and_measure_failures():
    got = failures("""
        out(APPLY('abc', [Rt(byte_count=2)]))
        out(APPLY('abc', [Rt(byte_count=4)]))
        out(APPLY('abc', [Rt(byte_count=1), Dl(byte_count=5)]))
        # The first failing element ends the run: the bad element after it is never read.
        out(APPLY('abc', [Rt(byte_count=9), 5]))
        out(APPLY('abc', [Rt(byte_count=1), Dl(byte_count=U(2**64 - 1))]))
        out(APPLY('é', [Rt(byte_count=1), Dl(byte_count=1)]))
        out(APPLY('é', [Dl(byte_count=1), Rt(byte_count=1)]))
        out(APPLY('a', [Rt(byte_count=1), In(data=b'\\xe2\\x82')]))
        out(APPLY('a', [Rt(byte_count=1), In(data=b'\\xe2\\x28\\xa1')]))
        out(APPLY('a', [Rt(byte_count=1), In(data=b'\\xf0\\x9f\\x98\\x28')]))
        out(APPLY('a', [Rt(byte_count=1), In(data=b'\\xed\\xa0\\x80')]))
        out(APPLY('a', [Rt(byte_count=1), In(data=b'\\xff')]))
        out(APPLY('a', [Rt(byte_count=I(-1))]))
        out(METRICS([Rt(byte_count=U(2**63)), Rt(byte_count=U(2**63))]))
        out(METRICS([Dl(byte_count=U(2**63)), Dl(byte_count=U(2**63))]))
        out(METRICS([Rt(byte_count=U(2**63)), Dl(byte_count=U(2**63))]))
        out(METRICS([Rt(byte_count=U(2**63)), In(data=b'x'), Rt(byte_count=U(2**63 - 1))]))
        out(METRICS([Rt(byte_count=I(-1))]))
    """)
    utf8 = "string delta output is not valid UTF-8: "
    assert got == [
        (1, "string delta consumed 2 source bytes, but source length is 3"),
        (0, "retain extends beyond source: byte range 0..4, source length 3"),
        (1, "delete extends beyond source: byte range 1..6, source length 3"),
        (0, "retain extends beyond source: byte range 0..9, source length 3"),
        (1, "string delta source cursor overflow"),
        (2, utf8 + "incomplete utf-8 byte sequence from index 0"),
        (2, utf8 + "invalid utf-8 sequence of 1 bytes from index 0"),
        (2, utf8 + "incomplete utf-8 byte sequence from index 1"),
        (2, utf8 + "invalid utf-8 sequence of 1 bytes from index 1"),
        (2, utf8 + "invalid utf-8 sequence of 3 bytes from index 1"),
        (2, utf8 + "invalid utf-8 sequence of 1 bytes from index 1"),
        (2, utf8 + "invalid utf-8 sequence of 1 bytes from index 1"),
        (0, "string delta field 'byte_count' must be non-negative and representable as usize"),
        (1, "string delta retained byte count overflows u64"),
        (1, "string delta deleted byte count overflows u64"),
        (2, "string delta input byte count overflows u64"),
        (3, "string delta output byte count overflows u64"),
        (0, "string delta field 'byte_count' must be non-negative and representable as u64"),
    ]


# ---- composing -------------------------------------------------------------------------------

def test_compose():
    cases = [
        ([Rt(byte_count=3), In(data=b"X")], [Rt(byte_count=4), In(data=b"Y")], [Rt(byte_count=U(3)), In(data=b"XY")]),
        ([In(data=b"hello")], [Dl(byte_count=5)], []),
        ([Rt(byte_count=1), Dl(byte_count=2), Rt(byte_count=1)], [Dl(byte_count=1), In(data=b"Z"), Rt(byte_count=1)],
         [Dl(byte_count=U(3)), In(data=b"Z"), Rt(byte_count=U(1))]),
        ([In(data=b"abc")], [Rt(byte_count=1), Dl(byte_count=1), Rt(byte_count=1)], [In(data=b"ac")]),
        ([], [], []),
        # Empty operations and neighbours of one kind are normalized away first.
        ([Rt(byte_count=0), Rt(byte_count=1), Rt(byte_count=1)], [Dl(byte_count=0), Rt(byte_count=2), In(data=b"")],
         [Rt(byte_count=U(2))]),
    ]
    for first, second, expected in cases:
        assert b(COMPOSE(first, second)) == b(expected), (first, second)


def test_composition_equals_applying_one_after_the_other():
    rng = random.Random(11)
    for _ in range(300):
        text = "".join(rng.choice("abc") for _ in range(rng.randrange(10)))
        first = random_delta(rng, len(text))
        second = random_delta(rng, output_length(first))
        composed = COMPOSE(first, second)
        assert str(APPLY(text, composed)) == str(APPLY(str(APPLY(text, first)), second)), (text, first, second)
        # The result is already normalized.
        assert b(NORMALIZE(composed)) == b(composed)


def test_compose_failures():
    got = failures("""
        out(COMPOSE([Rt(byte_count=2)], [Rt(byte_count=3)]))
        out(COMPOSE([Rt(byte_count=1)], [Rt(byte_count=1), Rt(byte_count=0), In(data=b''), Dl(byte_count=0), 5]))
        out(COMPOSE([Dl(byte_count=1), 'x'], [7]))
        out(COMPOSE([Rt(byte_count=U(2**63)), In(data=b'a'), Rt(byte_count=U(2**63))], []))
        out(COMPOSE([], [Dl(byte_count=U(2**63)), In(data=b'a'), Rt(byte_count=U(2**63))]))
        out(COMPOSE([Rt(byte_count=U(2**63)), Rt(byte_count=U(2**63))], []))
    """)
    assert got == [
        (0, "string delta intermediate lengths differ: first output is 2 bytes, second input is 3 bytes"),
        (4, "every string delta operation must be an entity"),
        (1, "every string delta operation must be an entity"),
        (2, "first string delta output byte count overflows usize"),
        (2, "second string delta input byte count overflows usize"),
        (1, "adjacent retain byte counts overflow usize"),
    ]


# ---- line diffs ------------------------------------------------------------------------------

DIFF = op("6cdbcc1a6663a6f71f81")
EDITS = op("1c70e166e7a32ca1b961")
FX = qel.FXSymbolType_()


def test_diff_string_delta():
    line = "x" * 100 + "{}" + "y" * 99 + "\n"
    cases = [
        ("abc\n", "abc\n", [Rt(byte_count=I(4))]),
        ("", "", []),
        ("", "abc", [In(data=b"abc")]),
        ("abc", "", [Dl(byte_count=I(3))]),
        # The byte refinement of this pair encodes larger, so the pair stays.
        ("a\nb\n", "a\nc\n", [Rt(byte_count=I(2)), Dl(byte_count=I(2)), In(data=b"c\n")]),
        # Here it encodes one byte smaller and is taken, merging with the Retain before it.
        ("a\nb", "a\nb\n", [Rt(byte_count=I(3)), In(data=b"\n")]),
        (line.format("A"), line.format("B"),
         [Rt(byte_count=I(100)), Dl(byte_count=I(1)), In(data=b"B"), Rt(byte_count=I(100))]),
        # Line endings are part of the line.
        ("a\r\nb\r\n", "a\nb\n", [Dl(byte_count=I(6)), In(data=b"a\nb\n")]),
    ]
    for s1, s2, expected in cases:
        assert b(DIFF(s1, s2)) == b(expected), (s1, s2, DIFF(s1, s2))


def test_diff_string_delta_round_trips_through_apply():
    rng = random.Random(3)
    words = ["alpha\n", "beta\n", "  gamma\n", "\n", "délta\n", "x" * 40 + "\n", "end"]
    for _ in range(150):
        s1 = "".join(rng.choice(words) for _ in range(rng.randrange(12)))
        s2 = "".join(rng.choice(words) for _ in range(rng.randrange(12)))
        if rng.random() < 0.5 and s1:
            cut = rng.randrange(len(s1))
            s2 = s1[:cut] + rng.choice(["Q", "", "\n", "zz"]) + s1[cut + 1:]
        delta = DIFF(s1, s2)
        assert str(APPLY(s1, delta)) == s2, (s1, s2, delta)
        # Already normalized.
        assert to_ops(NORMALIZE(delta)) == to_ops(delta)


def test_byte_refinement_bounds():
    def pair(n, data):
        return [Dl(byte_count=I(n)), In(data=data)]

    # A region of 262,145 bytes is never refined; one of 262,144 is.
    big = "x" * 131072
    assert b(DIFF(big, big + "y")) == b(pair(131072, (big + "y").encode()))
    half = "x" * 65536
    assert to_ops(DIFF(half + "a" + half[1:], half + "b" + half[1:])) == [
        ("Retain", 65536), ("Delete", 1), ("Insert", b"b"), ("Retain", 65535)]
    # Over 1,024 bytes, only when the common ends cover a quarter of the longer side.
    alike, unlike = ("a" * 200 + "b" * 312, "a" * 200 + "c" * 313), ("a" * 100 + "b" * 412, "a" * 100 + "c" * 413)
    assert to_ops(DIFF(*alike)) == [("Retain", 200), ("Delete", 312), ("Insert", b"c" * 313)]
    assert to_ops(DIFF(*unlike)) == [("Delete", 512), ("Insert", unlike[1].encode())]
    # Data of 256 bytes and more is written in the long form.
    assert b(DIFF(*unlike))[-513 - 9:-513] == bytes([22]) + (513).to_bytes(8, "little")
    # A large region whose middle differs throughout: the byte diff must stay cheap (its cost is
    # bounded), and whatever it gives must still be a correct delta.
    rng = random.Random(1)
    ends = "e" * 32768
    s1 = ends + "".join(rng.choice("abcdefgh") for _ in range(60000)) + ends
    s2 = ends + "".join(rng.choice("abcdefgh") for _ in range(60000)) + ends
    assert str(APPLY(s1, DIFF(s1, s2))) == s2


def test_more_than_64_replaced_regions_are_left_as_lines():
    def texts(regions):
        s1 = "".join(f"keep {i}\n" + "x" * 100 + "A" + "y" * 99 + "\n" for i in range(regions))
        return s1, s1.replace("A", "B")

    refined = to_ops(DIFF(*texts(64)))
    assert sum(k == "Insert" and x == b"B" for k, x in refined) == 64
    unrefined = to_ops(DIFF(*texts(65)))
    assert sum(k == "Delete" and x == 201 for k, x in unrefined) == 65
    for n in (64, 65):
        s1, s2 = texts(n)
        assert str(APPLY(s1, DIFF(s1, s2))) == s2


def test_diff_text_edits():
    cases = [
        ("a\nb", "a\nb", []),
        ("a", "", [FX.InsertText(after_line=U(0), what="a")]),
        ("", "a", [FX.DeleteText(start_line=U(1), end_line=U(1))]),
        ("a\nX\nc", "a\nb\nc", [FX.ReplaceText(start_line=U(2), end_line=U(2), replace_with="X")]),
        ("a\nb\nc", "a\nc", [FX.InsertText(after_line=U(1), what="b")]),
        ("x\ny", "p\nq\nr", [FX.ReplaceText(start_line=U(1), end_line=U(3), replace_with="x\ny")]),
        # Several regions: line numbers count the second text's lines.
        ("1\nN\n3\n4\nM\nO", "1\n2\n3\n4\n5", [
            FX.ReplaceText(start_line=U(2), end_line=U(2), replace_with="N"),
            FX.ReplaceText(start_line=U(5), end_line=U(5), replace_with="M\nO")]),
        ("a\nb", "a\nb\nc\nd", [FX.DeleteText(start_line=U(3), end_line=U(4))]),
    ]
    for s1, s2, expected in cases:
        assert b(EDITS(s1, s2)) == b(expected), (s1, s2, EDITS(s1, s2))
        assert b(EDITS([s1, s2])) == b(expected)


def test_diff_text_edits_refuses_anything_but_two_strings():
    for texts, message in [
        (["a"], "Expected two strings"),
        ([], "Expected two strings"),
        (["a", 1], "Expected two strings"),
        ([1, "a"], "Expected two strings"),
        (["a", "b", "c"], "Expected only two strings, but got more"),
    ]:
        with pytest.raises(qel.PanicException, match=f"^{message}$"):
            EDITS(texts)
