"""Python user code run as jobs of the user-code scheduler on the dedicated worker thread, driven
through the test-only probe extension built beside the package."""
import os
import subprocess
import sys
import textwrap
import threading
import time

import _qel_user_code_probe as probe


def test_job_takes_the_interpreter_lock_only_while_it_runs_python():
    caller = threading.get_native_id()
    seen = {}

    def fn():
        seen["thread"] = threading.get_native_id()
        return 41 + 1

    marker = threading.Thread(target=lambda: (time.sleep(0.05), probe.mark()))
    marker.start()
    name, before, inside, after, result, mark_seen = probe.run_on_worker(fn, True)
    marker.join()
    assert result == 42
    assert name == "qel-python-user-code"
    assert seen["thread"] != caller
    # No hold outside the call into Python, one inside; and while the job ran outside Python a
    # Python thread could run.
    assert (before, inside, after) == (0, 1, 0)
    assert mark_seen


def test_jobs_share_one_worker_thread():
    ids = set()

    def fn():
        ids.add(threading.get_native_id())
        return 0

    for _ in range(3):
        probe.run_on_worker(fn, False)
    assert len(ids) == 1


def _run_script(body):
    env = dict(os.environ)
    env["PYTHONPATH"] = os.pathsep.join(p for p in sys.path if p)
    return subprocess.run([sys.executable, "-c", textwrap.dedent(body)], capture_output=True, text=True,
                          timeout=60, env=env)


def test_job_entering_python_after_the_interpreter_began_to_exit_is_refused():
    # The reporting exit function is registered first, so it runs after the worker's exit hook:
    # the job then tries to enter Python while the interpreter is exiting.
    proc = _run_script("""
        import atexit, sys
        import _qel_user_code_probe as probe
        atexit.register(lambda: print("outcome:", probe.wait_for_background_outcome(), file=sys.stderr))
        probe.start_background_job(lambda: 7, 0)
    """)
    assert proc.returncode == 0, proc.stderr
    assert ('outcome: BackendFailed { label: "exit job", description: '
            '"the Python interpreter is finalizing; user code was not run" }') in proc.stderr


def test_job_inside_python_at_exit_is_let_finish():
    proc = _run_script("""
        import atexit, sys, time
        import _qel_user_code_probe as probe
        atexit.register(lambda: print("outcome:", probe.wait_for_background_outcome(), file=sys.stderr))
        probe.start_background_job(lambda: (time.sleep(0.3), 5)[1], 1)
        while not probe.job_entered():
            time.sleep(0.005)
    """)
    assert proc.returncode == 0, proc.stderr
    assert "outcome: ok 5" in proc.stderr
