"""Long soak of memory that must be given back, at full counts (the tests run shorter ones):
10 million conversions of list(range(200)) and 1 million values of 1-10 KB kept in a FIFO of 100,
each on a 64 MiB shelf, then 20,000 short-lived threads on the default shelves. Prints the
resident size (and the address space after the threads) and the seconds each part took.

    PYTHONPATH=build/python /usr/bin/python3 bench/soak_memory.py
"""
import os
import subprocess
import sys
import time

STATUS = """
def memory_kib(field):
    with open("/proc/self/status") as f:
        for line in f:
            if line.startswith(field + ":"):
                return int(line.split()[1])
"""

LOOP = STATUS + """
import qel
x = list(range(200))
for _ in range(10_000_000):
    qel.to_qel_value(x)
print("loop of 10,000,000: VmRSS", memory_kib("VmRSS"), "KiB")
"""

FIFO = STATUS + """
import collections, random
import qel
rng = random.Random(7)
sources = []
for i in range(60):
    n = rng.randrange(1000, 10000)
    sources.append(["s" * n, bytes(range(256)) * (n // 256), list(range(n // 5)), {"k": "v" * n}][i % 4])
fifo = collections.deque(maxlen=100)
for i in range(1_000_000):
    fifo.append(qel.to_qel_value(sources[i % len(sources)]))
print("FIFO over 1,000,000 values: VmRSS", memory_kib("VmRSS"), "KiB")
"""

THREADS = STATUS + """
import io, threading
import qel
sink = io.StringIO()
for i in range(20_000):
    t = threading.Thread(target=lambda i=i: print(qel.to_qel_value(i), file=sink))
    t.start()
    t.join()
print("20,000 threads: VmSize", memory_kib("VmSize"), "KiB, VmRSS", memory_kib("VmRSS"), "KiB")
"""


def main():
    env = {**os.environ, "PYTHONPATH": ":".join(sys.path)}
    for code, shelf_mib in ((LOOP, "64"), (FIFO, "64"), (THREADS, None)):
        run_env = dict(env)
        if shelf_mib:
            run_env["QEL_THREAD_LOCAL_ALLOCATOR_SIZE_MIB"] = shelf_mib
        t0 = time.perf_counter()
        done = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True, env=run_env)
        took = time.perf_counter() - t0
        if done.returncode != 0:
            sys.exit(done.stderr)
        print(done.stdout.strip(), f"({took:.1f} s)")


if __name__ == "__main__":
    main()
