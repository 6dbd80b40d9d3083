"""Python data into values and value bytes back in, against msgpack and pickle, in one run.

Five data sets built from a fixed seed, every element a distinct object (a repeated object would
let caches and branch predictors flatter the figures). For each: the medians of `to_qel_value`,
`msgpack.packb`, `pickle.dumps`, `bytes_to_qel_value_` (copy plus every nested size check),
`msgpack.unpackb` and the checked decoder for peers on the same bytes (through the test-only
probe, with limits above the data set's byte and value counts), and the ratios.

    make bench            # or: PYTHONPATH=build/python /usr/bin/python3 bench/bench_boundary.py
    BENCH_REPEAT=9 ...    # more runs per median on a noisy machine
"""
import gc
import os
import pickle
import random
import statistics
import time

import msgpack

import qel

try:
    import _qel_binding_probe as probe
except ImportError:  # the probe is built with the tests; without it the peer column stays empty
    probe = None

SEED = 20261217
N = 1_000_000


def distinct_str(text):
    # A fresh object with the same characters: literals and short strings are shared otherwise.
    return "".join(list(text))


def mixed(rng):
    out = []
    for i in range(N):
        k = i % 5
        if k == 0:
            out.append(rng.randrange(-(2**40), 2**40))
        elif k == 1:
            out.append(rng.random() * 1e6)
        elif k == 2:
            out.append(distinct_str("s%x" % rng.randrange(1 << 24)))
        elif k == 3:
            out.append([rng.randrange(-1000, 100000) for _ in range(8)])
        else:
            out.append({distinct_str("id"): i, distinct_str("name"): distinct_str("n%d" % i),
                        distinct_str("score"): rng.random(), distinct_str("ok"): bool(i & 1)})
    return out


def data_sets():
    rng = random.Random(SEED)
    yield "1M mixed items", mixed(rng)
    yield "list(range(1M))", list(range(N))
    yield "1M floats", [rng.random() for _ in range(N)]
    yield "10 MB str", "".join(rng.choice("abcdefghijklmnopqrstuvwxyz ") for _ in range(10_000_000))
    yield "100k [i, i+1, 'ab']", [[i, i + 1, distinct_str("ab")] for i in range(100_000)]


def value_count(obj):
    """The outermost value and every nested one, as the peer limits count them."""
    if isinstance(obj, list):
        return 1 + sum(value_count(x) for x in obj)
    if isinstance(obj, dict):
        return 1 + sum(1 + value_count(v) for v in obj.values())
    return 1


def depth(obj):
    if isinstance(obj, list):
        return 1 + max((depth(x) for x in obj), default=0)
    if isinstance(obj, dict):
        return 1 + max((depth(v) for v in obj.values()), default=0)
    return 0


def median_seconds(fn, arg, repeat):
    runs = []
    gc.disable()
    try:
        for _ in range(repeat):
            t0 = time.perf_counter()
            result = fn(arg)
            runs.append(time.perf_counter() - t0)
            del result
    finally:
        gc.enable()
    return statistics.median(runs)


def main():
    repeat = int(os.environ.get("BENCH_REPEAT", "5"))
    print(f"medians of {repeat} runs; ratios > 1 mean qel is faster; GB/s = value bytes / time")
    head = (f"{'data':<21} {'to_value':>9} {'packb':>9} {'dumps':>9} {'packb/to':>8} |"
            f" {'bytes':>7} {'from_b':>9} {'GB/s':>5} {'unpackb':>9} {'unp/from':>8} | {'peer':>9} {'GB/s':>5}")
    print(head)
    print("-" * len(head))
    for name, data in data_sets():
        to_value = median_seconds(qel.to_qel_value, data, repeat)
        packb = median_seconds(msgpack.packb, data, repeat)
        dumps = median_seconds(pickle.dumps, data, repeat)
        encoded = qel.as_bytes_for_real_no_shenanigans(data)
        from_bytes = median_seconds(qel.bytes_to_qel_value_, encoded, repeat)
        unpackb = median_seconds(msgpack.unpackb, msgpack.packb(data), repeat)
        size = len(encoded)
        line = (f"{name:<21} {to_value*1e3:>7.1f}ms {packb*1e3:>7.1f}ms {dumps*1e3:>7.1f}ms {packb/to_value:>7.2f}x |"
                f" {size/1e6:>5.1f}MB {from_bytes*1e3:>7.1f}ms {size/from_bytes/1e9:>5.2f} {unpackb*1e3:>7.1f}ms"
                f" {unpackb/from_bytes:>7.2f}x |")
        if probe is not None:
            limits = (size + 1, depth(data) + 1, value_count(data) + 1)
            peer = median_seconds(lambda b: probe.peer_decode(b, *limits), encoded, repeat)
            line += f" {peer*1e3:>7.1f}ms {size/peer/1e9:>5.2f}"
        else:
            line += f" {'-':>9} {'-':>5}"
        print(line, flush=True)
        del data, encoded


if __name__ == "__main__":
    main()
