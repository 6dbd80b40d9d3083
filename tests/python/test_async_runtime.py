import os

import qel  # noqa: F401  (importing must not start the shared runtime)


def _thread_names():
    names = []
    for tid in os.listdir("/proc/self/task"):
        with open(f"/proc/self/task/{tid}/comm") as f:
            names.append(f.read().strip())
    return names


def test_import_starts_no_runtime_thread():
    names = _thread_names()
    assert "qel-async" not in names
    assert "qel-runtime-thr" not in names
