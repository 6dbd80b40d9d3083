import threading
import time

import pytest

import qel


@pytest.mark.parametrize(
    "text, expected",
    [
        ("🍃-43657436A67864532541", "43657436a67864532541"),
        ("🍃-43657436a67864532541", "43657436a67864532541"),
    ],
)
def test_parse_platonic_uid(text, expected):
    assert qel.parse_platonic_uid(text).hex() == expected
    assert qel.parse_platonic_uid(uid_string=text).hex() == expected


@pytest.mark.parametrize(
    "text, message",
    [
        ("🧊-43657436a67864532541", "Invalid format: UID must start with the emoji '🍃'"),
        ("🍃-4365743a67864532541", "Invalid length: UID must be of the form '🍃-43657436a67864532541'"),
        ("🍃-43657436a678645325412", "Invalid length: UID must be of the form '🍃-43657436a67864532541'"),
    ],
)
def test_parse_platonic_uid_refusals(text, message):
    with pytest.raises(ValueError) as info:
        qel.parse_platonic_uid(text)
    assert str(info.value) == message


def test_parse_uid_needs_a_string():
    with pytest.raises(TypeError, match="uid_string"):
        qel.parse_platonic_uid(b"x")


def test_parse_snapshot_uid():
    text = "🧊-43657436a67864532541-76485123054b8734ba43f932"
    assert qel.parse_snapshot_uid(text).hex() == "43657436a6786453254176485123054b8734ba43f932"
    with pytest.raises(ValueError, match="Invalid length: SnapshotUID"):
        qel.parse_snapshot_uid("🧊-43657436a67864532541")


def test_graceful_shutdown_releases_the_lock_while_it_waits():
    ticks = []
    stop = threading.Event()

    def spin():
        while not stop.is_set():
            ticks.append(1)
            time.sleep(0.001)

    t = threading.Thread(target=spin)
    t.start()
    time.sleep(0.01)
    before = len(ticks)
    start = time.monotonic()
    assert qel._graceful_shutdown() is None
    elapsed = time.monotonic() - start
    stop.set()
    t.join()
    assert elapsed >= 0.05
    assert len(ticks) > before  # the other thread ran meanwhile
    assert qel._graceful_shutdown() is None  # a second call runs the same sequence


def test_initialize_default_local_process_returns_none_whatever_happens():
    assert qel._initialize_default_local_process() is None


def test_inspect_prints_the_layout_size_address_and_bytes(capfd):
    assert qel.inspect(42) is None
    out = capfd.readouterr().out
    assert out.startswith("👀 inspect output:\n{")
    assert out.endswith("}\n")
    assert "'layout_type': Int32" in out
    assert f"'size': {len(qel.as_bytes_for_real_no_shenanigans(42))}," in out
    assert "'bytes_data': b'\\x0a*\\x00\\x00\\x00'" in out
    with pytest.raises(ValueError):
        qel.inspect(object())


def test_as_bytes_of_true():
    assert qel.as_bytes_for_real_no_shenanigans(True) == b"\x08\x01"
