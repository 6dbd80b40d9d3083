"""What the supervisor connection adds to `import qel`: the import with nothing listening on the
supervisor's socket against the import of an ephemeral process, which makes no attempt. The
start-up only starts the attempt thread, so the two should differ by well under 0.1 s.

Usage: PYTHONPATH=build/python python3 bench/bench_import_supervisor.py [rounds]"""
import os
import statistics
import subprocess
import sys
import tempfile

CODE = "import time; t = time.perf_counter(); import qel; print(time.perf_counter() - t)"


def import_seconds(env):
    out = subprocess.run([sys.executable, "-c", CODE], capture_output=True, text=True, env=env, check=True)
    return float(out.stdout)


def main():
    rounds = int(sys.argv[1]) if len(sys.argv) > 1 else 20
    base = {k: v for k, v in os.environ.items() if not k.startswith("QEL_")}
    with tempfile.TemporaryDirectory() as tmp:
        no_listener = {**base, "QEL_PELMARIX_SOCKET": os.path.join(tmp, "none.sock")}
        ephemeral = {**base, "QEL_EPHEMERAL": "1"}
        a = [import_seconds(no_listener) for _ in range(rounds)]
        b = [import_seconds(ephemeral) for _ in range(rounds)]
    print(f"import qel, no listener:   median {statistics.median(a) * 1000:.1f} ms")
    print(f"import qel, QEL_EPHEMERAL: median {statistics.median(b) * 1000:.1f} ms")
    print(f"difference:                {(statistics.median(a) - statistics.median(b)) * 1000:.1f} ms (goal: < 100 ms)")


if __name__ == "__main__":
    main()
