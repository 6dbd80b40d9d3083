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


def _relation_triple(source_code, target_code):
    token = bytes([1, 2, 3, 4, 5])
    pair = bytes([47, 0, source_code, 47, 0, target_code])
    return qel.bytes_to_qel_value_(bytes([53]) + token + bytes([40, len(pair)]) + pair)


def test_relation_triple_shorthands(capfd):
    qel.show_current_relation_triple_shorthand_map()
    assert capfd.readouterr().out == "{\n}\n"
    a = qel.get_or_generate_relation_triple_type_encoding_py(_relation_triple(10, 11))
    assert isinstance(a, list) and len(a) == 5 and all(0 <= x < 256 for x in a)
    assert qel.get_or_generate_relation_triple_type_encoding_py(_relation_triple(10, 11)) == a
    b = qel.get_or_generate_relation_triple_type_encoding_py(relation_triple_type=_relation_triple(11, 10))
    assert b != a
    qel.show_current_relation_triple_shorthand_map()
    lines = capfd.readouterr().out.splitlines()
    assert lines[0] == "{" and lines[-1] == "}" and len(lines) == 4
    assert all(line.startswith("  RelationTripleType(bytes=35") for line in lines[1:3])
    with pytest.raises(TypeError, match="relation_triple_type"):
        qel.get_or_generate_relation_triple_type_encoding_py("no")
