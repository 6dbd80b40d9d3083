"""Stored hashed dicts (Dict3): the key lookup and the planners that describe every change as
memory patches plus the growth, checked byte for byte and by applying the patches."""
import os
import random
import subprocess
import sys

import pytest

import qel

b = qel.as_bytes_for_real_no_shenanigans
U = qel.UInt8_


def op(h):
    return qel.QelOpEmptyUID_("🧊-" + h + "-547665765756754367657671")


LOCATE = op("6bc8b1cdcad7f305e22f")
SET = op("bb70a6711d37926cac08")
REMOVE = op("fba20cdc102e0a2d0c05")
CHANGES = op("9aea1ec1eb992d87ca72")
PLAN_CHANGES = op("d9721d1a26a9db61c08b")
COMPACT = op("bece28ca8918e93821f3")
STRING_LENGTH = op("f796fd5efcb8efe7fd1c")


def elements(a):
    return [a[i] for i in range(len(a))]


def P(result):
    """The patches as (offset, data hex) and the growth; a "WriteConstant" as (offset, length)."""
    out = []
    for e in elements(result[0]):
        if "WriteConstant" in repr(e):
            out.append((int(e.offset), int(e.length), int(e.val)))
        else:
            out.append((int(e.offset), bytes(e.data).hex()))
    return out, int(result[1])


def same(x, y):
    """Equal after key compaction (the batch planner stores inserted pairs compacted)."""
    return b(COMPACT(x)) == b(COMPACT(y))


def apply(d, result):
    """The patches applied to the dict's bytes with growth spare bytes after them, as a Dict3
    again (its own checks refuse a broken lookup list or pair region)."""
    buf = bytearray(b(d)) + bytes(int(result[1]))
    for e in elements(result[0]):
        at = int(e.offset)
        if "WriteConstant" in repr(e):
            buf[at:at + int(e.length)] = bytes([int(e.val)]) * int(e.length)
        else:
            data = bytes(e.data)
            buf[at:at + len(data)] = data
    total = int.from_bytes(buf[2:10], "little")
    assert not any(buf[total:]), "bytes left after the new total size"
    return qel.Dict3_.from_bytes(bytes(buf[:total]))


@pytest.fixture
def D():
    # 'a' sits in its home slot 2; 'e' also hashes to 2 and sits in slot 3.
    return qel.Dict3_({'a': U(5), 'e': U(6)})


def test_lookup_gives_absolute_slot_and_pair_offsets(D):
    assert b(LOCATE(D, "e")) == bytes.fromhex("28120e15" + "00" * 7 + "0e1b" + "00" * 7)
    found = LOCATE(D, qel.StringLong_("a"))
    assert (int(found[0]), int(found[1])) == (20, 22)
    # Integer keys match across widths: both compact to the same bytes and compare equal.
    n = qel.Dict3_({qel.UInt8_(5): "x"})
    for probe in (qel.Int64_(5), qel.Int32_(5), qel.Int128_(5)):
        assert int(LOCATE(n, probe)[1]) == 20


def test_lookup_of_an_absent_key_names_it_as_passed(D):
    missing = LOCATE(D, "c")
    assert repr(missing) == "Error.KeyNotFound(key='c')"
    wide = LOCATE(D, qel.Int64_(5))
    assert b(wide.key) == b(qel.Int64_(5))


def test_set_present_key(D):
    # Longer value: the old pair becomes filler, the pair is appended and its slot repointed.
    assert P(SET(D, "a", "xyz")) == ([(22, "0205000000"), (32, "110161110378797a"), (2, "28" + "00" * 7),
                                      (20, "0a")], 8)
    # Same size: one write over the pair, the exact entity bytes included.
    same = SET(D, "a", U(7))
    assert b(same[0][0]) == (bytes([44]) + b(qel.EntityType.MemWrite)[1:] + bytes([36, 30, 17, 6]) + b"offset" +
                             bytes([14, 22] + [0] * 7 + [17, 4]) + b"data" + bytes.fromhex("14051101614f07"))
    assert int(same[1]) == 0 and len(same[0]) == 1
    # Shorter value: the rest of the old pair is filler (one byte, then a sized block).
    wide = qel.Dict3_({'a': "xy"})
    assert P(SET(wide, "a", "z")) == ([(20, "110161" + "11017a" + "01")], 0)
    assert P(SET(wide, "a", U(1))) == ([(20, "110161" + "4f01" + "0202")], 0)
    for d, key, value in ((D, "a", "xyz"), (D, "e", U(9)), (wide, "a", U(1)), (wide, "a", "long" * 30)):
        after = apply(d, SET(d, key, value))
        assert b(after[key]) == b(value) and len(after) == len(d)


def test_set_absent_key(D):
    # Four slots hold two keys: a third would pass seven tenths, so the dict is rebuilt larger.
    grown = SET(D, "c", U(7))
    expected = b(qel.Dict3_({'a': U(5), 'e': U(6), 'c': U(7)}))
    assert P(grown) == ([(0, expected.hex())], 9)
    E = qel.Dict3_({})
    into_empty = SET(E, "a", U(5))
    assert P(into_empty) == ([(20, "1101614f05"), (2, "19" + "00" * 7), (10, "01" + "00" * 5), (18, "00")], 5)
    assert b(apply(E, into_empty)) == b(qel.Dict3_({'a': U(5)}))


def test_set_rebuilds_when_the_appended_offset_would_read_as_a_marker():
    # One-byte slots: a pair region of 253 bytes gives the new pair offset 253 (0xfd); one of 254
    # would give the tombstone value, so that dict is rebuilt with wider slots instead.
    d253 = qel.Dict3_({"a": "x" * 248})
    d254 = qel.Dict3_({"a": "x" * 249})
    assert (len(b(d253)) - 20, len(b(d254)) - 20) == (253, 254)
    appended = P(SET(d253, "a", "y" * 249))
    assert len(appended[0]) == 4 and appended[0][3] == (18, "fd")
    rebuilt = SET(d254, "a", "y" * 250)
    after = apply(d254, rebuilt)
    assert len(rebuilt[0]) == 1 and int(rebuilt[0][0].offset) == 0
    assert b(after["a"]) == b("y" * 250) and b(after)[16:18] == bytes([2, 2])
    # The whole-dictionary write of a present key takes the long form from 256 bytes on.
    N = b(after)
    assert b(rebuilt[0][0]).endswith(bytes([22]) + len(N).to_bytes(8, "little") + N)
    assert int(rebuilt[1]) == len(N) - len(b(d254))


def data_header(patch):
    """The layout header of a "MemWrite"'s data (the last field of the entity)."""
    data = bytes(patch.data)
    whole = b(patch)
    for header, length_bytes in ((20, 1), (21, 2), (22, 8)):
        if len(data) < 256 ** length_bytes and \
                whole.endswith(bytes([header]) + len(data).to_bytes(length_bytes, "little") + data):
            return header


def test_data_length_forms():
    # The insert planner writes whole pairs short or long; other writers take the form that fits.
    d = qel.Dict3_({"a": U(1), "b": U(2)})
    appended = SET(d, "a", "z" * 300)
    assert data_header(appended[0][1]) == 22
    grown = apply(d, appended)
    removed = REMOVE(grown, ["a"])
    assert len(bytes(removed[0][0].data)) == 306 and data_header(removed[0][0]) == 21
    assert data_header(SET(d, "a", "z" * 200)[0][1]) == 20


def test_absent_key_rebuild_that_shrinks_zeroes_the_old_tail():
    d = qel.Dict3_({f"k{i}": U(i) for i in range(5)})
    for i in range(5):
        d = apply(d, SET(d, f"k{i}", "v" * 40))       # each append leaves a filler behind
    d = apply(d, REMOVE(d, [f"k{i}" for i in range(1, 5)]))
    step = SET(d, "new", U(1))
    patches, growth = P(step)
    assert growth == 0 and patches[1][1:] == (len(b(d)) - patches[1][0], 0)
    after = apply(d, step)
    assert len(after) == 2 and b(after["new"]) == b(U(1)) and b(after["k0"]) == b("v" * 40)


def test_remove_moves_the_probe_run_back(D):
    assert P(REMOVE(D, ["a"])) == ([(22, "0205000000"), (20, "ff"), (20, "05"), (21, "ff"), (10, "01" + "00" * 5)], 0)
    after = apply(D, REMOVE(D, ["a"]))
    assert "a" not in after and b(after["e"]) == b(U(6)) and len(after) == 1
    assert P(REMOVE(D, [])) == ([(10, "02" + "00" * 5)], 0)
    assert repr(REMOVE(D, ["e", "zz", "a"])) == "Error.KeyNotFound(key='zz')"


def test_remove_a_key_named_twice_once(D):
    twice = REMOVE(D, ["a", qel.StringLong_("a")])
    assert P(twice) == P(REMOVE(D, ["a"]))
    assert len(apply(D, twice)) == 1


def test_compute_minimal_changes(D):
    ch = CHANGES(D, {"a": U(5), "c": U(7)}, ["zz"], {})
    assert b(ch) == b(qel.Array1([qel.EntityType.Insert(key="c", val=U(7))]))
    assert len(CHANGES(D, {}, [], {})) == 0
    text = qel.Dict3_({"t": "xyz", "u": "x"})
    mixed = CHANGES(text, {"n": U(1), "u": "y"}, ["t", "gone"], {})
    # An insert of a present key with another value is an update, in the inserts' own order.
    assert b(mixed) == b(qel.Array1([qel.EntityType.RemoveKey(key="t"), qel.EntityType.Insert(key="n", val=U(1)),
                                     qel.EntityType.UpdateExistingKeyVal(key="u", val="y")]))
    updated = CHANGES(text, {}, [], {"t": STRING_LENGTH, "u": COMPACT})
    assert [repr(e) for e in elements(updated)] == [repr(qel.EntityType.UpdateExistingKeyVal(key="t", val=3))]
    assert repr(CHANGES(text, {}, [], {"zz": COMPACT})) == \
        "Error.KeyNotFound(key='zz', what='Cannot update non-existent key')"


def test_plan_minimal_changes(D):
    ch = CHANGES(D, {"a": U(5), "c": U(7)}, ["zz"], {})
    planned = PLAN_CHANGES(D, ch)
    assert P(planned) == ([(32, "1101634f07"), (18, "0a"), (2, "25" + "00" * 7), (10, "03" + "00" * 5)], 5)
    assert b(apply(D, planned)["c"]) == b(U(7))
    assert P(PLAN_CHANGES(D, [])) == ([], 0)
    # Removals first, then updates, then inserts, whatever the order given.
    both = PLAN_CHANGES(D, [qel.EntityType.Insert(key="c", val=U(1)), qel.EntityType.RemoveKey(key="a"),
                            qel.EntityType.UpdateExistingKeyVal(key="e", val=U(2))])
    after = apply(D, both)
    assert len(after) == 2 and "a" not in after and b(after["e"]) == b(U(2)) and b(after["c"]) == b(U(1))
    assert repr(PLAN_CHANGES(D, [qel.EntityType.RemoveKey(key="zz")])) == "Error.KeyNotFound(key='zz')"
    with pytest.raises(qel.PanicException, match="^All elements in minimal_changes must be entities$"):
        PLAN_CHANGES(D, [U(1)])
    with pytest.raises(qel.PanicException, match="^Insert entity must have 'val' field$"):
        PLAN_CHANGES(D, [qel.EntityType.Insert(key="c")])


def test_plan_minimal_changes_rebuilds_an_insert_with_no_free_slot():
    # Two slots: the third insert finds none free and would have pointed a used slot elsewhere.
    E = qel.Dict3_({})
    planned = PLAN_CHANGES(E, [qel.EntityType.Insert(key=k, val=U(i)) for i, k in enumerate("abc")])
    after = apply(E, planned)
    assert len(after) == 3 and [b(after[k]) for k in "abc"] == [b(U(i)) for i in range(3)]
    # An insert of a key already held, or named twice, sets it in place instead of adding a pair.
    again = PLAN_CHANGES(after, [qel.EntityType.Insert(key="a", val=U(9)), qel.EntityType.Insert(key="a", val=U(8))])
    twice = apply(after, again)
    assert len(twice) == 3 and b(twice["a"]) == b(U(8))


def test_random_batches_keep_every_key_reachable():
    rng = random.Random(7)
    model = {f"k{i}": U(i) for i in range(12)}
    d = qel.Dict3_(dict(model))
    values = [U(1), U(200), "short", "a longer text value " * 3, qel.Int64_(-5), qel.UInt32_(70000)]
    for _ in range(25):
        keys = list(model)
        remove = rng.sample(keys, min(len(keys) - 3, rng.randint(0, 2)))
        insert = {}
        for _ in range(rng.randint(1, 5)):
            k = rng.choice(keys + [f"n{rng.randint(0, 60)}"])
            if k not in remove:
                insert[k] = rng.choice(values)
        changes = CHANGES(d, insert, remove, {})
        d = apply(d, PLAN_CHANGES(d, changes))
        for k in remove:
            del model[k]
        model.update(insert)
        assert len(d) == len(model)
        for k, v in model.items():
            assert same(d[k], v), k
        for k in remove:
            assert k not in d
        # Single steps through the other two planners on the same dict.
        k = rng.choice(list(model) + ["fresh%d" % rng.randint(0, 99)])
        v = rng.choice(values)
        d = apply(d, SET(d, k, v))
        model[k] = v
        gone = rng.sample(list(model), min(2, len(model) - 3))
        d = apply(d, REMOVE(d, gone))
        for g in gone:
            del model[g]
        assert len(d) == len(model) and all(same(d[k], v) for k, v in model.items())


def test_compact_methods():
    for value, expected in ((qel.Int64_(200), "4fc8"), (qel.Int64_(-200), "0a38ffffff"),
                            (qel.Int128_(-1), "09ff"), (qel.UInt64_(70000), "0d70110100"),
                            (qel.StringLong_("ab"), "11026162"), (qel.BytesMedium_(b"ab"), "14026162")):
        assert b(COMPACT(value)).hex() == expected
    assert b(COMPACT(qel.Int64_(2**32))).hex() == "0e" + (2**32).to_bytes(8, "little").hex()
    assert b(COMPACT(qel.Array2([U(1)]))).hex() == "28024f01"
    with pytest.raises(qel.PanicException, match="not yet implemented"):
        LOCATE(qel.Dict3_({"a": U(1)}), qel.Dict2({"k": U(1)}))


ERRORS_SCRIPT = """
import qel
U = qel.UInt8_
def op(h):
    return qel.QelOpEmptyUID_("🧊-" + h + "-547665765756754367657671")
CHANGES, PLAN = op("9aea1ec1eb992d87ca72"), op("d9721d1a26a9db61c08b")
D = qel.Dict3_({'a': U(5), 'e': U(6)})
for e in (PLAN(D, [qel.EntityType.RemoveKey(key="a"), qel.EntityType.Box()]),
          CHANGES(D, {"a": U(1)}, ["a"], {}), CHANGES(D, {}, [], {"a": U(1)})):
    print(" ".join(repr(e).split()))
# The string length op has no method for a number: its failure is reported, not stored.
failed = CHANGES(D, {}, [], {"a": op("f796fd5efcb8efe7fd1c")})
print(repr(failed).split("(")[0], repr(failed.key), "NoMatchingMethod" in str(failed.error))
"""


def test_error_values_of_the_batch_planners():
    env = {**os.environ, "PYTHONPATH": ":".join(sys.path), "QEL_UNKNOWN_ENTITY_TYPE": "generate"}
    out = subprocess.run([sys.executable, "-c", ERRORS_SCRIPT], capture_output=True, text=True, env=env)
    assert out.returncode == 0, out.stderr
    lines = out.stdout.splitlines()
    assert lines[0] == ("Error.InvalidEntityType( invalid_type=ET.Box(), what='Only Insert, UpdateExistingKeyVal, "
                        "or RemoveKey are allowed in minimal changes' )")
    assert lines[1] == "Error.DuplicateKey(key='a', what='Key appears in multiple operation containers')"
    assert lines[2] == "Error.InvalidUpdateOperation(key='a', what='Update value must be a QelOp')"
    assert lines[3] == "Error.EvaluatingUpdateOperation 'a' True"
