import threading
import time

import _qel_binding_probe as probe


def test_a_method_result_and_a_skipped_method(capfd):
    probe.set_python_method(lambda *a: len(a))
    assert probe.call_python_method([1, 2]) == bytes([10, 2, 0, 0, 0])  # the Int32 2

    def raises(*a):
        raise KeyError("nope")
    probe.set_python_method(raises)
    assert probe.call_python_method([1]) is None
    assert capfd.readouterr().out == "Error: KeyError('nope')\n"

    probe.set_python_method(lambda *a: 0)
    assert probe.call_python_method(list(range(11))) is None
    assert capfd.readouterr().out == (
        "Error: ValueError('Python Qel Methods cannot be executed with more than 10 arguments.')\n")
    assert probe.call_python_method(list(range(10))) is not None


def test_a_method_may_call_itself():
    depth = []

    def recurse(*a):
        depth.append(1)
        if len(depth) < 3:
            probe.call_python_method([])
        return len(depth)
    probe.set_python_method(recurse)
    assert probe.call_python_method([]) is not None
    assert len(depth) == 3


def test_calls_from_several_threads_run_one_at_a_time():
    inside, most = [0], [0]

    def slow(*a):
        inside[0] += 1
        most[0] = max(most[0], inside[0])
        time.sleep(0.02)  # lets the interpreter switch threads while the method's lock is held
        inside[0] -= 1
        return 1
    probe.set_python_method(slow)
    threads = [threading.Thread(target=probe.call_python_method, args=([],)) for _ in range(4)]
    for t in threads:
        t.start()
    for t in threads:
        t.join(timeout=10)
    assert not any(t.is_alive() for t in threads)
    assert most[0] == 1
