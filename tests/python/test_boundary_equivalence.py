"""The boundary's results stay byte for byte what they were before its fast paths.

A few hundred random nested Python objects (fixed seed) are converted into values and their
bytes read back in, also cut short and with a byte changed; every outcome (the bytes, or the
error's type and text) is compared with the outcomes recorded from the straightforward
conversion and size checks in `boundary_recorded.json`.

    PYTHONPATH=build/python /usr/bin/python3 tests/python/test_boundary_equivalence.py --record
rewrites the record; do that only when a change of outcome is intended.
"""
import json
import math
import os
import pathlib
import random
import subprocess
import sys

import qel

RECORD = pathlib.Path(__file__).with_name("boundary_recorded.json")
SEED = 4004
COUNT = 300


class IntSub(int):
    pass


class StrSub(str):
    pass


class ListSub(list):
    pass


class DictSub(dict):
    pass


class BadIter:
    """Iterable whose iteration fails part way."""

    def __iter__(self):
        yield 1
        raise RuntimeError("iteration broke")

    def __repr__(self):
        return "BadIter()"


def scalar(rng):
    k = rng.randrange(32)
    if k >= 22:  # mostly the common kinds
        k = (2, 4, 5, 7, 8)[k % 5]
    if k == 0:
        return None
    if k == 1:
        return rng.random() < 0.5
    if k == 2:
        return rng.randrange(-(2**31), 2**31)
    if k == 3:
        return rng.choice([2**31 - 1, -(2**31), 2**31, -(2**31) - 1, 2**63 - 1, -(2**63), 2**63, 2**100, -(2**127), 2**127 - 1])
    if k == 4:
        return rng.randrange(-(2**62), 2**62)
    if k == 5:
        return rng.uniform(-1e9, 1e9)
    if k == 6:
        return rng.choice([0.0, -0.0, math.inf, -math.inf, math.nan, 5e-324, 1e308])
    if k == 7:
        return "".join(rng.choice("ab ZéΩ漢😀\x00") for _ in range(rng.randrange(0, 12)))
    if k == 8:
        return "x" * rng.choice([0, 1, 14, 15, 16, 255, 256, 300, 1000])
    if k == 9:
        return bytes(rng.randrange(256) for _ in range(rng.randrange(0, 40)))
    if k == 10:
        return complex(rng.random(), -rng.random())
    if k == 11:
        return IntSub(rng.randrange(-1000, 1000))
    if k == 12:
        return StrSub("sub")
    if k == 13:
        return ...
    if k == 14:
        return qel.to_qel_value(rng.randrange(100))
    if k == 15:
        return slice(1, rng.randrange(10), None)
    if k == 16:
        return {rng.randrange(5), 3, 2.5}  # no str: its hash, and so the order, varies by process
    if k == 17:
        return frozenset({1, 2})
    if k == 18:
        return rng.choice([0, 1, -1, 7, 2**16])
    # Values the conversion refuses, at any depth.
    if k == 19:
        return rng.choice([2**127, -(2**127) - 1, 2**200])
    if k == 20:
        return "bad \ud800 surrogate"
    return BadIter()


def nested(rng, depth):
    if depth == 0 or rng.random() < 0.3:
        return scalar(rng)
    width = rng.randrange(0, 9)
    kind = rng.randrange(6)
    items = [nested(rng, depth - 1) for _ in range(width)]
    if kind == 0:
        return items
    if kind == 1:
        return tuple(items)
    if kind == 2:
        return ListSub(items)
    keys = [rng.choice(["k%d" % rng.randrange(20), rng.randrange(20), "", "ключ", None, 1.5]) for _ in items]
    d = DictSub() if kind == 3 else {}
    for key, value in zip(keys, items):
        d[key] = value
    if kind == 4 and items:
        d[(1, 2)] = items[0]
    return d


def outcome(fn, arg):
    try:
        return {"ok": fn(arg).hex()}
    except Exception as e:  # the type and the text are what callers see
        return {"error": type(e).__name__ + ": " + str(e)}


def read_back(data):
    return qel.as_bytes_for_real_no_shenanigans(qel.bytes_to_qel_value_(data))


def outcomes():
    rng = random.Random(SEED)
    results = []
    for _ in range(COUNT):
        obj = nested(rng, rng.randrange(1, 5))
        entry = {"to_value": outcome(qel.as_bytes_for_real_no_shenanigans, obj)}
        if "ok" in entry["to_value"]:
            data = bytes.fromhex(entry["to_value"]["ok"])
            entry["read_back"] = outcome(read_back, data)
            cut = rng.randrange(0, len(data))
            entry["cut_short"] = outcome(read_back, data[:cut])
            at = rng.randrange(len(data))
            changed = bytearray(data)
            changed[at] ^= 1 << rng.randrange(8)
            entry["byte_changed"] = outcome(read_back, bytes(changed))
        results.append(entry)
    return results


def test_outcomes_match_the_record():
    recorded = json.loads(RECORD.read_text())
    current = outcomes()
    assert len(current) == len(recorded)
    kinds = {"ok": 0, "error": 0}
    for i, (now, then) in enumerate(zip(current, recorded)):
        assert now == then, f"object {i}"
        kinds[next(iter(now["to_value"]))] += 1
    # The table exercises both refusals and values, not one of them only.
    assert kinds["ok"] > 50 and kinds["error"] > 50


def test_top_level_text_and_bytes_match_the_common_conversion():
    # `to_qel_value` writes a lone str or bytes straight into its object; `as_bytes_for...` goes
    # the common way through the shelf. Lengths on both sides of each length-field width.
    cases = []
    for n in (0, 1, 255, 256, 65535, 65536, 1 << 20):
        cases += ["a" * n, b"\xff" * n]
    cases += ["é漢😀" * 30000, "\x00", StrSub("sub"), "bad \ud800 surrogate"]
    while cases:
        x = cases.pop()
        want = outcome(qel.as_bytes_for_real_no_shenanigans, x)
        got = qel.to_qel_value(x) if "ok" in want else None
        assert outcome(lambda y: qel.to_qel_value(y).to_bytes(), x) == want, repr(x)[:40]
        if got is not None:
            # The object's class is that of its layout, and its bytes stay its own once the
            # Python object is gone.
            assert type(got) is type(qel.bytes_to_qel_value_(bytes.fromhex(want["ok"])))
            del x
            assert got.to_bytes().hex() == want["ok"]


DEPTH_SCRIPT = """
import sys, qel

def deepest(make):
    for n in range(1, 400):
        x = 1
        for i in range(n):
            x = make(x, i)
        try:
            qel.to_qel_value(x)
        except RecursionError:
            return n - 1

sys.setrecursionlimit(150)
print(deepest(lambda x, i: [x]), deepest(lambda x, i: {"k": x}), deepest(lambda x, i: {"k": 1, "v": x}),
      deepest(lambda x, i: {"k": [x, 2]} if i % 2 else [{"a": 1}, x]))
"""


def test_nesting_meets_the_recursion_limit_at_the_same_depth():
    # Members of a list, a tuple or a dict share one nesting level instead of entering one each:
    # a dict level and a list level must still count alike, and a dict holding a list two.
    env = {**os.environ, "PYTHONPATH": ":".join(sys.path)}
    done = subprocess.run([sys.executable, "-c", DEPTH_SCRIPT], env=env, capture_output=True, text=True, timeout=120)
    assert done.returncode == 0, done.stderr[-2000:]
    lists, dicts, dict_last, alternating = map(int, done.stdout.split())
    assert 100 < lists < 150
    assert dicts == dict_last == lists
    assert alternating == 2 * lists // 3


if __name__ == "__main__" and sys.argv[1:] == ["--record"]:
    RECORD.write_text(json.dumps(outcomes(), indent=0) + "\n")
