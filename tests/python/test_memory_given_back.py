"""Memory that no value needs is given back: a call's shelf use ends with the call, value objects
own their bytes, and a finished thread's shelf is reused by the next thread."""
import os
import queue
import random
import subprocess
import sys
import threading

import qel

ENC = qel.as_bytes_for_real_no_shenanigans
UNDER_ASAN = "libasan" in os.environ.get("LD_PRELOAD", "")
# The address sanitizer's shadow memory and quarantine count in the resident size and the address
# space, so under it the loops must still finish but the sizes are not compared.
RESIDENT_LIMIT_KIB = float("inf") if UNDER_ASAN else 200 * 1024
ADDRESS_SPACE_LIMIT_KIB = float("inf") if UNDER_ASAN else 1 << 30  # 1 TiB


def child_env(**overrides):
    """This process's environment (sanitizer preloads included) with the package importable."""
    return {**os.environ, "PYTHONPATH": ":".join(sys.path), **overrides}


def run_child(code, **env):
    done = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True,
                          env=child_env(**env), timeout=600)
    assert done.returncode == 0, done.stderr[-3000:]
    return done.stdout


MEMORY_OF_SELF = """
def memory_kib(field):
    with open("/proc/self/status") as f:
        for line in f:
            if line.startswith(field + ":"):
                return int(line.split()[1])
"""

# The full counts (10 million calls, 1 million values) run in bench/soak_memory.py; these are
# far past the point where a shelf that is never given back runs out (about 60,000 calls of the
# first loop, 12,000 values of the second, on a 64 MiB shelf).
LOOP_CALLS = 200_000 if UNDER_ASAN else 1_000_000
FIFO_VALUES = 50_000 if UNDER_ASAN else 200_000


def test_a_converting_loop_runs_on_a_small_shelf_in_bounded_memory():
    out = run_child(MEMORY_OF_SELF + f"""
import qel
x = list(range(200))
for _ in range({LOOP_CALLS}):
    qel.to_qel_value(x)
print(memory_kib("VmRSS"))
""", QEL_THREAD_LOCAL_ALLOCATOR_SIZE_MIB="64")
    assert int(out) < RESIDENT_LIMIT_KIB


def test_a_fifo_of_live_values_keeps_memory_bounded():
    out = run_child(MEMORY_OF_SELF + f"""
import collections, random
import qel
rng = random.Random(7)
sources = []
for i in range(60):
    n = rng.randrange(1000, 10000)
    sources.append(["s" * n, bytes(range(256)) * (n // 256), list(range(n // 5)),
                    {{"k": "v" * n}}][i % 4])
fifo = collections.deque(maxlen=100)
for i in range({FIFO_VALUES}):
    fifo.append((i, qel.to_qel_value(sources[i % len(sources)])))
# The values kept are still whole.
for i, v in fifo:
    assert qel.as_bytes_for_real_no_shenanigans(v) == qel.as_bytes_for_real_no_shenanigans(
        qel.to_qel_value(sources[i % len(sources)]))
print(memory_kib("VmRSS"))
""", QEL_THREAD_LOCAL_ALLOCATOR_SIZE_MIB="64")
    assert int(out) < RESIDENT_LIMIT_KIB


def test_short_lived_threads_reuse_finished_threads_shelves():
    threads = 2_000 if UNDER_ASAN else 20_000
    out = run_child(MEMORY_OF_SELF + f"""
import threading
import qel
for i in range({threads}):
    t = threading.Thread(target=lambda i=i: print(repr(qel.Value_(qel.to_qel_value([i, "t"])))))
    t.start()
    t.join()
print(memory_kib("VmSize"))
""")
    lines = out.splitlines()
    assert lines[:2] == ["Value([0, 't'])", "Value([1, 't'])"] and len(lines) == threads + 1
    assert int(lines[-1]) < ADDRESS_SPACE_LIMIT_KIB


def test_a_value_outlives_the_shelf_use_of_the_call_that_made_it():
    # Views read out of a value share its bytes and keep them after the value is gone.
    w = qel.Value_([1, "two", [3.5, None]])
    inner = w.content
    expected = ENC(inner)
    del w
    for _ in range(100):
        qel.to_qel_value(["x" * 1000] * 10)  # calls that reuse the shelf
    assert ENC(inner) == expected and repr(qel.Value_(inner)) == "Value([1, 'two', [3.5, nil]])"
    # A value made inside a call that fails is given back with the call.
    try:
        qel.to_qel_value([1, object()])
    except ValueError:
        pass
    assert ENC(qel.to_qel_value("after")) == ENC("after")


def random_source(rng, depth=0):
    leaves = [
        lambda: None, lambda: rng.random() < 0.5, lambda: rng.randrange(-2**31, 2**31),
        lambda: rng.randrange(-2**63, 2**63), lambda: rng.randrange(-2**127, 2**127),
        lambda: rng.uniform(-1e9, 1e9), lambda: complex(rng.random(), rng.random()),
        lambda: "é" * rng.randrange(0, 40), lambda: "s" * rng.randrange(250, 3000),
        lambda: "L" * 70_000 if rng.random() < 0.2 else "l",
        lambda: bytes(rng.randrange(256) for _ in range(rng.randrange(0, 20))),
        lambda: b"\x01" * (70_000 if rng.random() < 0.2 else rng.randrange(300, 3000)),
        lambda: qel.Decimal_(f"{rng.randrange(-10**9, 10**9)}.{rng.randrange(100)}"),
    ]
    if depth < 3 and rng.random() < 0.4:
        kind = rng.randrange(4)
        items = [random_source(rng, depth + 1) for _ in range(rng.randrange(0, 6))]
        if kind == 0:
            return items
        if kind == 1:
            return tuple(items)
        if kind == 2:
            return {f"k{i}": v for i, v in enumerate(items)}
        return {rng.randrange(1000) for _ in items}
    return rng.choice(leaves)()


def observed(v):
    w = qel.Value_(v)
    return ENC(v), repr(w), hash(w)


def test_random_keep_and_drop_across_threads_leaves_every_live_value_intact():
    rng = random.Random(20261217)
    alive = []  # (value, what it showed when made)
    to_worker, from_worker = queue.Queue(), queue.Queue()

    def worker():
        wrng = random.Random(1)
        while True:
            job = to_worker.get()
            if job is None:
                return
            if job == "make":
                v = qel.to_qel_value(random_source(wrng))
                from_worker.put((v, observed(v)))
                from_worker.put("done")
            # Otherwise the job is a value whose last reference goes on this thread.

    t = threading.Thread(target=worker)
    t.start()
    try:
        steps = 300 if UNDER_ASAN else 1500
        for step in range(steps):
            action = rng.random()
            if len(alive) > 30:
                action = 0.7  # keep the check after each step affordable
            if action < 0.35 or not alive:
                v = qel.to_qel_value(random_source(rng))
                alive.append((v, observed(v)))
            elif action < 0.5:
                to_worker.put("make")
                made = from_worker.get()
                assert from_worker.get() == "done"
                alive.append(made)
            elif action < 0.6:
                parent, _ = alive[rng.randrange(len(alive))]
                w = qel.Value_(parent)
                inner = w.content  # a view into w's bytes, kept after w is dropped
                del w
                alive.append((inner, observed(inner)))
            elif action < 0.8:
                alive.pop(rng.randrange(len(alive)))
            else:
                v, _ = alive.pop(rng.randrange(len(alive)))
                to_worker.put(v)
                del v
            for v, seen in alive:
                assert observed(v) == seen, f"step {step}"
    finally:
        to_worker.put(None)
        t.join()
