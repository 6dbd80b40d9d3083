"""Python objects to values and back, against msgpack and pickle on the same data, in one run.

    PYTHONPATH=build/python /usr/bin/python3 bench/bench_conversion.py
"""
import pickle
import statistics
import time

import msgpack

import qel


def mixed(n):
    row = [1, -70000, 2**40, 3.5, "short", "a somewhat longer string", [1, 2, 3], {"k": 1, "v": "x"}]
    return [row[i % len(row)] for i in range(n)]


def timed(fn, arg, repeat):
    runs = []
    for _ in range(repeat):
        t0 = time.perf_counter()
        fn(arg)
        runs.append(time.perf_counter() - t0)
    return statistics.median(runs)


def main():
    print(f"{'elements':>9} {'to value':>10} {'packb':>10} {'dumps':>10} {'ratio packb/to':>15}"
          f" {'from bytes':>11} {'unpackb':>10} {'loads':>10}")
    for n in (1_000, 10_000, 100_000, 1_000_000):
        data = mixed(n)
        repeat = 15 if n <= 100_000 else 5
        to_value = timed(qel.to_qel_value, data, repeat)
        packb = timed(msgpack.packb, data, repeat)
        dumps = timed(pickle.dumps, data, repeat)
        encoded = qel.as_bytes_for_real_no_shenanigans(data)
        from_bytes = timed(qel.bytes_to_qel_value_, encoded, repeat)
        unpackb = timed(msgpack.unpackb, msgpack.packb(data), repeat)
        loads = timed(pickle.loads, pickle.dumps(data), repeat)
        print(f"{n:>9} {to_value*1e3:>9.2f}ms {packb*1e3:>9.2f}ms {dumps*1e3:>9.2f}ms {packb/to_value:>15.2f}"
              f" {from_bytes*1e3:>10.2f}ms {unpackb*1e3:>9.2f}ms {loads*1e3:>9.2f}ms")


if __name__ == "__main__":
    main()
